#pragma once
// What was parsed from a file, kept until the file changes.
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QString>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// What was parsed from a file, kept by path. Every call looks at the file's identity (device,
// inode, size, modification and change times to the nanosecond); while it is the same the
// parsed value is reused without reading the file. Otherwise the file is read, and parsed again
// only when its bytes differ from what was parsed.
//
// Two things keep this exact:
// - the cached file stays open, so its inode number cannot be handed to a new file while it is
//   cached: a file replaced by an atomic save (ours, or another process's) always shows another
//   inode;
// - a file whose times are too close to the moment its bytes were last compared may still be
//   changed in place within the same clock tick without any time moving, so such a file is read
//   and compared at each call until it is old enough (as careful version control tools do).
template <typename T>
class ParsedFileCache {
public:
    ParsedFileCache() = default;
    ParsedFileCache(const ParsedFileCache &) = delete;
    ParsedFileCache &operator=(const ParsedFileCache &) = delete;
    ~ParsedFileCache() { clear(); }

    // The parsed file. nullptr when it does not exist (error empty) or cannot be read (error
    // says why). parse(bytes) may throw; nothing is cached then.
    template <typename Parse>
    std::shared_ptr<const T> get(const QString &path, Parse parse, QString *error = nullptr)
    {
        QMutexLocker lock(&m_mutex);
        if (error)
            error->clear();
        const QByteArray native = QFile::encodeName(path);
        struct stat now {};
        if (::stat(native.constData(), &now) != 0) {
            drop(path);
            if (errno != ENOENT && errno != ENOTDIR && error)
                *error = QString::fromLocal8Bit(std::strerror(errno));
            return nullptr;
        }
        auto it = m_entries.find(path);
        if (it != m_entries.end() && sameFile(it->st, now) && !racy(*it))
            return it->value;

        const timespec checked = clockNow();
        const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            const int why = errno;
            drop(path);
            if (why != ENOENT && error)
                *error = QString::fromLocal8Bit(std::strerror(why));
            return nullptr;
        }
        QByteArray bytes;
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !readAll(fd, bytes)) {
            const int why = errno;
            ::close(fd);
            drop(path);
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(why));
            return nullptr;
        }
        m_reads.fetch_add(1, std::memory_order_relaxed);
        it = m_entries.find(path);
        if (it != m_entries.end() && it->bytes == bytes) {
            ::close(it->fd);
            it->fd = fd;
            it->st = opened;
            it->checked = checked;
            return it->value;
        }
        std::shared_ptr<const T> value;
        try {
            value = std::make_shared<const T>(parse(bytes));
        } catch (...) {
            ::close(fd);
            drop(path);
            throw;
        }
        drop(path);
        if (m_entries.size() >= MaxFiles)
            clear();
        m_entries.insert(path, Entry{opened, fd, checked, bytes, value});
        return value;
    }

    // Forgets the file: called after this process changed it.
    void forget(const QString &path)
    {
        QMutexLocker lock(&m_mutex);
        drop(path);
    }

    // How often a file was read from disk (tests and benchmarks).
    quint64 reads() const { return m_reads.load(std::memory_order_relaxed); }

private:
    static constexpr qsizetype MaxFiles = 32;
    struct Entry {
        struct stat st;
        int fd;
        timespec checked; // when the bytes were last read and compared
        QByteArray bytes;
        std::shared_ptr<const T> value;
    };

    static bool sameTime(const timespec &a, const timespec &b)
    {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    }
    static bool sameFile(const struct stat &a, const struct stat &b)
    {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
            && sameTime(a.st_mtim, b.st_mtim) && sameTime(a.st_ctim, b.st_ctim);
    }
    static timespec clockNow()
    {
        timespec t {};
        clock_gettime(CLOCK_REALTIME, &t);
        return t;
    }
    static qint64 nanos(const timespec &t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; }
    // True while a change in place could leave every time as it is. File systems that keep
    // whole seconds (or two) give no nanoseconds; the others move in clock ticks of a few ms.
    static bool racy(const Entry &e)
    {
        const bool coarse = e.st.st_mtim.tv_nsec == 0 && e.st.st_ctim.tv_nsec == 0;
        const qint64 margin = coarse ? qint64(2100000000) : qint64(100000000);
        const qint64 newest = qMax(nanos(e.st.st_mtim), nanos(e.st.st_ctim));
        return newest >= nanos(e.checked) - margin;
    }
    static bool readAll(int fd, QByteArray &out)
    {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n == 0)
                return true;
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            out.append(buffer, qsizetype(n));
        }
    }
    void drop(const QString &path)
    {
        auto it = m_entries.find(path);
        if (it == m_entries.end())
            return;
        ::close(it->fd);
        m_entries.erase(it);
    }
    void clear()
    {
        for (const Entry &e : std::as_const(m_entries))
            ::close(e.fd);
        m_entries.clear();
    }

    QMutex m_mutex;
    QHash<QString, Entry> m_entries;
    std::atomic<quint64> m_reads{0};
};

} // namespace platform
