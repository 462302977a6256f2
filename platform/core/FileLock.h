#pragma once
// A lock file that lets one writer at a time change a file, across processes.
#include <QString>

namespace platform {

// An exclusive advisory lock (flock) on "<file>.lock", held for the object's lifetime. It works
// between processes and between threads of one process, and the system drops it when a
// process dies, so no stale lock is ever left behind. The language-file merge script takes the
// same lock.
class FileLock {
public:
    explicit FileLock(const QString &filePath);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    // False when the lock file could not be opened (read-only folder): the caller goes on
    // without the lock.
    bool locked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace platform
