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
