/*
 * Lists folders through POSIX directory streams and turns entries into DOS-style attribute bits.
 * PosixDirLister hands out each open folder's file descriptor as its handle and stores the stream
 * in open_ at that index, so openChild, next, close and device all work from the same number.
 * dosAttributes tests write permission against the process's effective identity, which is read
 * once.
 */
#include "platform/system/DirLister.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace platform {

bool DirEntry::isDir() const
{
    return statOk && S_ISDIR(mode);
}

PosixDirLister::~PosixDirLister()
{
    for (DIR *d : open_)
        if (d)
            closedir(d);
}

// On success the stream owns the descriptor; if fdopendir fails, the descriptor is closed here so
// it does not leak.
int PosixDirLister::adopt(int fd)
{
    if (fd < 0)
        return -1;
    DIR *d = fdopendir(fd);
    if (!d) {
        ::close(fd);
        return -1;
    }
    // A descriptor held by a stored stream stays open, so the kernel cannot return it again while
    // its slot is in use; the vector grows with null slots.
    if (size_t(fd) >= open_.size())
        open_.resize(size_t(fd) + 1, nullptr);
    open_[size_t(fd)] = d;
    return fd;
}

int PosixDirLister::openRoot(const QByteArray &path)
{
    return adopt(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

int PosixDirLister::openChild(int parent, const char *name)
{
    if (parent < 0 || size_t(parent) >= open_.size() || !open_[size_t(parent)])
        return -1;
    // O_NOFOLLOW makes a child that is a symbolic link fail instead of being entered.
    return adopt(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

bool PosixDirLister::next(int dir, DirEntry &out)
{
    if (dir < 0 || size_t(dir) >= open_.size() || !open_[size_t(dir)])
        return false;
    DIR *d = open_[size_t(dir)];
    for (;;) {
        const dirent *e = readdir(d);
        if (!e)
            return false;
        const char *n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        out.name = n;
        out.nameLength = int(std::strlen(n));
        struct stat st;
        // The stat is taken relative to the open folder and on the link itself, so a link reports
        // its own type and size.
        out.statOk = fstatat(dir, n, &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (out.statOk) {
            out.mode = st.st_mode;
            // Folders always report size 0.
            out.size = S_ISDIR(st.st_mode) ? 0 : qint64(st.st_size);
            out.mtime = qint64(st.st_mtim.tv_sec);
            out.device = quint64(st.st_dev);
            out.uid = st.st_uid;
            out.gid = st.st_gid;
        } else {
            out.mode = 0;
            out.size = 0;
            out.mtime = 0;
            out.device = 0;
        }
        return true;
    }
}

void PosixDirLister::close(int dir)
{
    if (dir < 0 || size_t(dir) >= open_.size() || !open_[size_t(dir)])
        return;
    closedir(open_[size_t(dir)]);
    // Nulling the slot makes later calls with this handle fail their checks.
    open_[size_t(dir)] = nullptr;
}

quint64 PosixDirLister::device(int dir)
{
    struct stat st;
    return fstat(dir, &st) == 0 ? quint64(st.st_dev) : 0;
}

namespace {

struct Identity {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
    Identity() : uid(geteuid()), gid(getegid())
    {
        // The first call asks for the count and the second fills the list; a failing second call
        // leaves it empty.
        const int n = getgroups(0, nullptr);
        if (n > 0) {
            groups.resize(size_t(n));
            groups.resize(size_t(std::max(0, getgroups(n, groups.data()))));
        }
    }
    bool inGroup(gid_t g) const
    {
        if (g == gid)
            return true;
        for (gid_t x : groups)
            if (x == g)
                return true;
        return false;
    }
};

} // namespace

quint32 dosAttributes(const DirEntry &entry)
{
    static const Identity me;
    quint32 attr = 0;
    // The hidden bit depends only on the name, so it is set even when stat failed.
    if (entry.nameLength > 0 && entry.name[0] == '.')
        attr |= 0x02;
    if (!entry.statOk)
        return attr;
    const mode_t m = entry.mode;
    if (S_ISDIR(m))
        attr |= 0x10;
    if (S_ISCHR(m) || S_ISBLK(m) || S_ISFIFO(m) || S_ISSOCK(m))
        attr |= 0x04;
    mode_t writeBit;
    // Root is judged by the owner bits. Example: mode 0644, owned by another user with no shared
    // group, tests S_IWOTH, which is clear, so the entry gets read-only bit 1.
    if (me.uid == 0 || entry.uid == me.uid)
        writeBit = S_IWUSR;
    else if (me.inGroup(entry.gid))
        writeBit = S_IWGRP;
    else
        writeBit = S_IWOTH;
    if (!(m & writeBit))
        attr |= 0x01;
    return attr;
}

} // namespace platform
