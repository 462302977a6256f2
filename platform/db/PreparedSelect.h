#pragma once
// A query prepared once and run again with new values, its rows read where SQLite holds them.
#include "platform/db/Statement.h"

#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <functional>

namespace platform::db {

class TSession;

// One SELECT prepared once and run for each set of values: a search that reads a row for each
// item of a long list prepares its statement once, and reads a blob or text without a copy.
class TPreparedSelect {
public:
    // Throws EDatabaseError (closed session, bad SQL).
    TPreparedSelect(TSession &session, const QString &sql);

    // Runs with params (placeholders in order), calling onRow for each row; the columns are
    // read through the functions below while onRow runs. Throws EDatabaseError.
    void Run(const QVariantList &params, const std::function<void()> &onRow);

    bool IsNull(int column) const;
    qint64 Int(int column) const;
    // A blob's or text's bytes; valid until onRow returns.
    QByteArrayView Bytes(int column) const;

private:
    TSession &m_session;
    sqlite3 *m_handle = nullptr;
    Statement m_statement;
};

} // namespace platform::db
