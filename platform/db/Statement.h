#pragma once
// The two rules every piece of generated SQL follows: identifiers are double-quoted, and a
// prepared statement is finalized on every way out.
#include <QString>

#include <sqlite3.h>

#include <utility>

namespace platform::db {

// "name" with inner quotes doubled, for table, field and index names in SQL text.
inline QString quoteIdent(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Owns one prepared sqlite3 statement and finalizes it when it goes.
class Statement {
public:
    Statement() = default;
    ~Statement() { sqlite3_finalize(m_s); }
    Statement(Statement &&other) noexcept : m_s(std::exchange(other.m_s, nullptr)) {}
    Statement &operator=(Statement &&other) noexcept
    {
        std::swap(m_s, other.m_s);
        return *this;
    }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Prepares the first statement of text[0..size) (the one before was finalized); `tail` gets
    // where the next one starts. SQLITE_OK or the error code; no statement for blank text.
    int prepare(sqlite3 *h, const char *text, int size, const char **tail = nullptr)
    {
        sqlite3_finalize(m_s);
        m_s = nullptr;
        return sqlite3_prepare_v2(h, text, size, &m_s, tail);
    }
    int prepare(sqlite3 *h, const QByteArray &utf8) { return prepare(h, utf8.constData(), int(utf8.size())); }

    sqlite3_stmt *get() const { return m_s; }
    explicit operator bool() const { return m_s != nullptr; }

private:
    sqlite3_stmt *m_s = nullptr;
};

} // namespace platform::db
