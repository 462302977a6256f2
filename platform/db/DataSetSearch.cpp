// Searching a dataset's visible rows: Locate, Lookup and the indexes of exact one-field searches.
#include "platform/db/DataSet.h"

#include <QHash>

#include <cmath>

namespace platform::db {

int TDataSet::findRow(const QStringList &fields, const QVariantList &values, TLocateOptions options) const
{
    if (!Active())
        return -1;
    if (fields.size() != values.size())
        dbError(QStringLiteral("The number of search values does not match the fields"));
    std::vector<TField *> fs;
    QVariantList targets;
    for (int i = 0; i < fields.size(); ++i) {
        TField *f = FieldByName(fields[i]);
        fs.push_back(f);
        QVariant t;
        try {
            t = (options & loPartialKey) && isStringType(f->DataType()) ? QVariant(values[i].toString())
                                                                        : f->toStored(values[i]);
        } catch (const EDatabaseError &) {
            return -1; // a value the field cannot hold matches nothing
        }
        targets << t;
    }
    if (fs.size() == 1 && options == 0 && fs[0]->m_kind == fkData && m_view.size() > 32 && !isNullValue(targets[0])
        && indexWanted(fs[0])) {
        readRestQuietly();
        return findRowIndexed(fs[0], targets[0]);
    }
    // The rows read first, then (the first match not among them) the rest.
    size_t from = 0;
    for (;;) {
        const size_t read = m_view.size();
        const int found = findRowFrom(fs, targets, options, from);
        if (found >= 0 || !m_reading)
            return found;
        readRestQuietly();
        from = read;
    }
}

int TDataSet::findRowFrom(const std::vector<TField *> &fs, const QVariantList &targets, TLocateOptions options,
                          size_t from) const
{
    const bool ci = options & loCaseInsensitive;
    const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (size_t r = from; r < m_view.size(); ++r) {
        bool match = true;
        for (size_t k = 0; k < fs.size() && match; ++k) {
            const QVariant v = fs[k]->m_kind == fkData ? storedAt(m_view[r], fs[k]->m_col)
                                                       : rowFieldValue(m_view[r], fs[k]);
            const QVariant &t = targets[int(k)];
            if (isNullValue(t) || isNullValue(v)) {
                match = isNullValue(t) && isNullValue(v);
            } else if ((options & loPartialKey) && isStringType(fs[k]->DataType())) {
                match = v.toString().startsWith(t.toString(), cs);
            } else {
                match = compareValues(v, t, ci) == 0;
            }
        }
        if (match)
            return int(r);
    }
    return -1;
}

namespace {

// Hash key of a stored value, equal exactly when compareValues() says equal (case kept).
QString indexKey(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return QLatin1Char('n') + QString::number(v.toLongLong());
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15)
            return QLatin1Char('n') + QString::number(qint64(d));
        return QLatin1Char('n') + QString::number(d, 'g', 17);
    }
    case QMetaType::QByteArray: return QLatin1Char('b') + QString::fromLatin1(v.toByteArray().toHex());
    default: return QLatin1Char('s') + v.toString();
    }
}

} // namespace

bool TDataSet::indexWanted(const TField *f) const
{
    if (m_indexGeneration != m_generation) {
        m_indexes.clear();
        m_searchedOnce.clear();
        m_indexGeneration = m_generation;
    }
    // One search (a reopened list finding its record again) costs less by looking through the
    // rows than by hashing every one of them; a field searched again is worth its index.
    if (m_indexes.contains(f) || m_searchedOnce.contains(f))
        return true;
    m_searchedOnce.insert(f);
    return false;
}

int TDataSet::findRowIndexed(const TField *f, const QVariant &target) const
{
    auto it = m_indexes.find(f);
    if (it == m_indexes.end()) {
        QHash<QString, int> index;
        index.reserve(qsizetype(m_view.size()));
        // Backwards, so that the first visible match is the one kept.
        for (size_t r = m_view.size(); r-- > 0;) {
            const QVariant v = storedAt(m_view[r], f->m_col);
            if (!isNullValue(v))
                index.insert(indexKey(v), int(r));
        }
        it = m_indexes.insert(f, index);
    }
    return it->value(indexKey(target), -1);
}

namespace {

// The values a search takes for its fields: a list for several fields, else the one value.
QVariantList valuesFor(const QString &fields, const QVariant &values)
{
    if (splitFieldNames(fields).size() > 1 && values.typeId() == QMetaType::QVariantList)
        return values.toList();
    return {values};
}

} // namespace

bool TDataSet::Locate(const QString &fields, const QVariant &values, TLocateOptions options)
{
    return Locate(fields, valuesFor(fields, values), options);
}

bool TDataSet::Locate(const QString &fields, const QVariantList &values, TLocateOptions options)
{
    checkActive();
    CheckBrowseMode();
    const int row = findRow(splitFieldNames(fields), values, options);
    if (row < 0)
        return false;
    fire(BeforeScroll);
    moveTo(row, true);
    return true;
}

QVariant TDataSet::Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    return Lookup(keyFields, valuesFor(keyFields, keyValues), resultFields);
}

QVariant TDataSet::Lookup(const QString &keyFields, const QVariantList &keyValues, const QString &resultFields)
{
    if (!Active())
        return QVariant();
    const int row = findRow(splitFieldNames(keyFields), keyValues, 0);
    if (row < 0)
        return QVariant();
    const QStringList results = splitFieldNames(resultFields);
    QVariantList out;
    for (const QString &r : results) {
        TField *f = FieldByName(r);
        out << f->fromStored(rowFieldValue(m_view[size_t(row)], f));
    }
    return out.size() == 1 ? out.first() : QVariant(out);
}

} // namespace platform::db
