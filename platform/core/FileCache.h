#pragma once
#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

#include <memory>

namespace platform {

// What was parsed from a file, kept by path together with the bytes it came from. Callers read
// the file at every call, so a change on disk is always seen; only parsing the same bytes again
// is saved.
template <typename T>
class ParsedFileCache {
public:
    template <typename Parse>
    std::shared_ptr<const T> get(const QString &path, const QByteArray &bytes, Parse parse)
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_entries.find(path);
        if (it != m_entries.end() && it->bytes == bytes)
            return it->value;
        auto value = std::make_shared<const T>(parse(bytes));
        if (m_entries.size() >= MaxFiles)
            m_entries.clear();
        m_entries.insert(path, Entry{bytes, value});
        return value;
    }

private:
    static constexpr qsizetype MaxFiles = 32;
    struct Entry {
        QByteArray bytes;
        std::shared_ptr<const T> value;
    };
    QMutex m_mutex;
    QHash<QString, Entry> m_entries;
};

} // namespace platform
