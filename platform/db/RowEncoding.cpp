/*
 * Converts between a dataset's rows and their stored encoding: each value is appended in column
 * order, and a column is reached by skipping every value before it, so reading column k costs k
 * skips.
 */
#include "platform/db/DataSet.h"
#include "platform/db/RowEncoding.h"

namespace platform::db {

using namespace rowcode;

QByteArray TDataSet::encodeRow(const QVariantList &values)
{
    QByteArray out;
    for (const QVariant &v : values)
        putValue(out, v);
    return out;
}

QVariant TDataSet::decodeColumn(const QByteArray &data, int col)
{
    const char *p = data.constData();
    for (int i = 0; i < col; ++i)
        skipValue(p);
    return readValue(p);
}

bool TDataSet::storedViewAt(int row, const TField *field, StoredView &out) const
{
    // A view is given only for a data field with a column, in a visible row of an active dataset;
    // text and blobs come back as a view into the stored bytes, integers decoded, and a double as
    // its tag alone.
    if (!Active() || row < 0 || row >= int(m_view.size()) || !field || field->m_kind != fkData || field->m_col < 0)
        return false;
    const char *p = m_rows[size_t(m_view[size_t(row)])].data.constData();
    for (int i = 0; i < field->m_col; ++i)
        skipValue(p);
    out.tag = *p++;
    out.text = QByteArrayView();
    out.integer = 0;
    switch (out.tag) {
    case tagNull: break;
    case tagInt: out.integer = getInt(p); break;
    case tagFloat: break;
    default: {
        const quint64 n = getVarint(p);
        out.text = QByteArrayView(p, qsizetype(n));
        break;
    }
    }
    return true;
}

QVariantList TDataSet::decodeRow(const QByteArray &data, int cols)
{
    QVariantList out;
    out.reserve(cols);
    const char *p = data.constData();
    for (int i = 0; i < cols; ++i)
        out << readValue(p);
    return out;
}

} // namespace platform::db
