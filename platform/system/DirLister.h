#pragma once
// A folder listing with each entry's own data, fast enough for scanning whole drives.
#include <QByteArray>
#include <QtGlobal>

#include <vector>

struct __dirstream;

namespace platform {

// One entry of a folder listing, with its own data (links are not followed).
struct DirEntry {
    const char *name = nullptr; // valid until the next call on the same folder
    int nameLength = 0;
    bool statOk = false;        // false: the entry vanished or cannot be examined
    unsigned mode = 0;          // st_mode
    qint64 size = 0;
    qint64 mtime = 0;           // seconds since the Unix epoch
    quint64 device = 0;
    unsigned uid = 0, gid = 0;

    bool isDir() const;
};

// Lists folders one level at a time. Folders are opened relative to their open parent, never
// through a symbolic link. Handles are small integers; -1 means the folder cannot be read.
class DirLister {
public:
    virtual ~DirLister() = default;
    virtual int openRoot(const QByteArray &path) = 0;
    virtual int openChild(int parent, const char *name) = 0;
    // The next entry of an open folder, "." and ".." left out; false at the end or on error.
    virtual bool next(int dir, DirEntry &out) = 0;
    virtual void close(int dir) = 0;
    // The file system an open folder is on.
    virtual quint64 device(int dir) = 0;
};

// The real file system: openat, readdir and fstatat.
class PosixDirLister : public DirLister {
public:
    ~PosixDirLister() override;
    int openRoot(const QByteArray &path) override;
    int openChild(int parent, const char *name) override;
    bool next(int dir, DirEntry &out) override;
    void close(int dir) override;
    quint64 device(int dir) override;

private:
    int adopt(int fd);
    std::vector<__dirstream *> open_; // indexed by descriptor
};

// Attributes in the file-search bits the catalogues store: read-only 1 (no write permission for
// the current user, taking root as the owner), hidden 2 (a leading dot), system 4 (devices,
// FIFOs and sockets), directory 16.
quint32 dosAttributes(const DirEntry &entry);

} // namespace platform
