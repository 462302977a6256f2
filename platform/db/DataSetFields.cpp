// A dataset's fields: declared or made from the result's columns, found by name, and each
// field's value in the current record or any row, lookup and calculated fields included.
#include "platform/db/DataSet.h"

#include "platform/db/DataSource.h"

#include <algorithm>

namespace platform::db {

// Property hooks keep the dataset in step. Changing Index moves the field within the dataset's
// list, and the display properties send a layout event. Auto-increment fields start read-only, and
// numeric fields start right-aligned.
TField::TField(TDataSet *dataSet, const QString &fieldName, TFieldType type, int size, TFieldKind kind)
    : QObject(dataSet), Index(0), DisplayLabel(QString()), DisplayWidth(0), Visible(true),
      DisplayFormat(QString()), m_dataSet(dataSet), m_fieldName(fieldName), m_type(type), m_size(size),
      m_kind(kind)
{
    Index.setOnChange([this] { m_dataSet->reindexFields(this); });
    DisplayLabel.setOnChange([this] { m_dataSet->layoutChanged(); });
    DisplayWidth.setOnChange([this] { m_dataSet->layoutChanged(); });
    Visible.setOnChange([this] { m_dataSet->layoutChanged(); });
    DisplayFormat.setOnChange([this] { m_dataSet->layoutChanged(); });
    if (type == ftAutoInc)
        ReadOnly = true;
    if (isIntegerType(type) || isFloatType(type))
        Alignment = Qt::AlignRight;
}

// Clearing goes through setFieldValue, so the same mode, read-only and validation rules apply as
// for any write.
void TField::Clear() { m_dataSet->setFieldValue(this, QVariant()); }

// The value from before the current edit, converted from storage. During an insert it is null.
QVariant TField::OldValue() const { return fromStored(m_dataSet->oldFieldValue(this)); }

QString TField::DisplayText() const { return formatDisplay(m_dataSet->fieldValue(this)); }

QVariant TField::getAsVariant() const { return fromStored(m_dataSet->fieldValue(this)); }

void TField::setAsVariant(const QVariant &v) { m_dataSet->setFieldValue(this, v); }

// A null value gives an empty array. Byte values are returned as they are; other values are
// converted to text and encoded as UTF-8.
QByteArray TField::getAsBytes() const
{
    const QVariant v = m_dataSet->fieldValue(this);
    if (isNullValue(v))
        return QByteArray();
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

// Case-insensitive linear search. The first matching column wins, and -1 means not found.
int TDataSet::columnIndex(const QString &name) const
{
    for (int i = 0; i < int(m_columns.size()); ++i)
        if (m_columns[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TDataSet::bindFields()
{
    // Declared fields are only bound to columns. Each data field must find its column by name, or
    // binding fails. A field takes the column's type when its own is unknown, or becomes
    // auto-increment and read-only when the column is auto-increment and the field declares an
    // integer type. String and byte fields declared with size 0 take the column's size.
    if (m_declaredFields) {
        for (TField *f : std::as_const(m_fields)) {
            if (f->m_kind != fkData)
                continue;
            const int col = columnIndex(f->m_fieldName);
            if (col < 0)
                dbError(QStringLiteral("Field '%1' not found").arg(f->m_fieldName));
            f->m_col = col;
            const Column &c = m_columns[size_t(col)];
            if (f->m_type == ftUnknown || (c.autoInc && isIntegerType(f->m_type))) {
                f->m_type = c.autoInc ? ftAutoInc : c.type;
                if (f->m_type == ftAutoInc)
                    f->ReadOnly = true;
            }
            if (f->m_size == 0 && (f->m_type == ftString || f->m_type == ftBytes))
                f->m_size = c.size;
        }
        return;
    }
    // Fields made from the result: keep the objects whose name and type still fit.
    QList<TField *> old = m_fields;
    QList<TField *> fresh;
    for (int i = 0; i < int(m_columns.size()); ++i) {
        const Column &c = m_columns[size_t(i)];
        const TFieldType t = c.autoInc ? ftAutoInc : c.type;
        TField *f = nullptr;
        for (TField *o : old)
            if (o->m_kind == fkData && o->m_fieldName == c.name && o->m_type == t && o->m_size == c.size) {
                f = o;
                break;
            }
        if (f) {
            old.removeAll(f);
        } else {
            f = new TField(this, c.name, t, c.size, fkData);
            f->setObjectName(objectName() + c.name);
            f->setProperty("autoName", true);
        }
        f->m_col = i;
        fresh << f;
    }
    // Data fields with no column left are deleted. Lookup and calculated fields are kept after the
    // data fields.
    for (TField *o : old) {
        if (o->m_kind == fkData)
            delete o;
        else
            fresh << o; // lookup and calculated fields stay
    }
    m_fields = fresh;
    // The name map uses lower-cased keys. Index is set silently so that reindexFields does not run
    // for each field.
    m_fieldByName.clear();
    for (int i = 0; i < m_fields.size(); ++i) {
        m_fields[i]->Index.setSilently(i);
        m_fieldByName.insert(m_fields[i]->m_fieldName.toLower(), m_fields[i]);
    }
}

// Only allowed while inactive. Duplicates are checked through FindField, so names differing only
// in case or surrounding spaces clash.
TField *TDataSet::declareField(const QString &fieldName, TFieldType type, int size, TFieldKind kind)
{
    checkInactive();
    if (FindField(fieldName))
        dbError(QStringLiteral("Duplicate field name '%1'").arg(fieldName));
    auto *f = new TField(this, fieldName, type, size, kind);
    f->m_declared = true;
    f->setObjectName(objectName() + fieldName);
    f->setProperty("autoName", true);
    f->Index.setSilently(int(m_fields.size()));
    m_fields << f;
    m_fieldByName.insert(fieldName.toLower(), f);
    return f;
}

TField *TDataSet::AddField(const QString &fieldName, TFieldType type, int size)
{
    checkInactive();
    if (FindField(fieldName))
        dbError(QStringLiteral("Duplicate field name '%1'").arg(fieldName));
    // The first AddField switches the dataset from result-made fields to declared ones. After
    // that, bindFields only checks names against the columns.
    if (!m_declaredFields) {
        // Data fields made from an earlier result give way to declarations; declared lookup and
        // calculated fields stay in their places.
        QList<TField *> keep;
        for (TField *f : std::as_const(m_fields)) {
            if (f->m_kind == fkData)
                delete f;
            else
                keep << f;
        }
        m_fields = keep;
        m_fieldByName.clear();
        for (int i = 0; i < m_fields.size(); ++i) {
            m_fields[i]->Index.setSilently(i);
            m_fieldByName.insert(m_fields[i]->m_fieldName.toLower(), m_fields[i]);
        }
        m_declaredFields = true;
    }
    return declareField(fieldName, type, size, fkData);
}

TField *TDataSet::AddLookupField(const QString &fieldName, TFieldType type, int size, const QString &keyFields,
                                 TDataSet *lookupDataSet, const QString &lookupKeyFields,
                                 const QString &lookupResultField)
{
    TField *f = declareField(fieldName, type, size, fkLookup);
    f->KeyFields = keyFields;
    f->LookupDataSet = lookupDataSet;
    f->LookupKeyFields = lookupKeyFields;
    f->LookupResultField = lookupResultField;
    return f;
}

TField *TDataSet::AddCalcField(const QString &fieldName, TFieldType type, int size)
{
    TField *f = declareField(fieldName, type, size, fkCalculated);
    // Calculated fields get slots numbered in declaration order, which index m_calcValues.
    f->m_calcSlot = m_calcCount++;
    return f;
}

void TDataSet::ClearFields()
{
    checkInactive();
    for (TField *f : std::as_const(m_fields))
        delete f;
    m_fields.clear();
    m_fieldByName.clear();
    // Resetting the slot counter keeps slot numbers valid for calculated fields declared later.
    m_calcCount = 0;
    m_declaredFields = false;
}

// Trims and lower-cases the name before lookup, and returns null when absent. FieldByName raises
// an error instead.
TField *TDataSet::FindField(const QString &name) const
{
    return m_fieldByName.value(name.trimmed().toLower(), nullptr);
}

TField *TDataSet::FieldByName(const QString &name) const
{
    TField *f = FindField(name);
    if (!f)
        dbError(QStringLiteral("Field '%1' not found").arg(name));
    return f;
}

QStringList TDataSet::GetFieldNames() const
{
    QStringList out;
    for (TField *f : m_fields)
        out << f->FieldName();
    return out;
}

void TDataSet::reindexFields(TField *moved)
{
    // The requested place is clamped into the list. With 4 fields, an Index of 9 becomes 3 and -1
    // becomes 0. All indexes are then renumbered silently.
    const int to = std::clamp(moved->Index(), 0, std::max(0, int(m_fields.size()) - 1));
    m_fields.removeAll(moved);
    m_fields.insert(to, moved);
    for (int i = 0; i < m_fields.size(); ++i)
        m_fields[i]->Index.setSilently(i);
    layoutChanged();
}

void TDataSet::layoutChanged() { sendEvent(TDataSource::evLayout); }

QVariant TDataSet::storedAt(int rowIndex, int col) const
{
    return decodeColumn(m_rows[size_t(rowIndex)].data, col);
}

// Evaluates a field against storage row rowIndex by switching m_ctxRow (-2 means the current
// record). The previous context is restored even when the evaluation throws.
QVariant TDataSet::rowFieldValue(int rowIndex, const TField *f) const
{
    const int saved = m_ctxRow;
    m_ctxRow = rowIndex;
    QVariant v;
    try {
        v = fieldValue(f);
    } catch (...) {
        m_ctxRow = saved;
        throw;
    }
    m_ctxRow = saved;
    return v;
}

// Each KeyFields name pairs with the LookupKeyFields name at the same position. The result is null
// when there is no lookup dataset, it cannot be opened, the lists are empty or differ in length,
// or any key is null. lookupByKey is tried first. Otherwise the first matching row of the lookup
// view supplies LookupResultField.
QVariant TDataSet::lookupValue(const TField *f, int) const
{
    TDataSet *lds = f->LookupDataSet;
    if (!lds || !lds->OpenIfWaiting())
        return QVariant();
    const QStringList keys = splitFieldNames(f->KeyFields);
    const QStringList lkeys = splitFieldNames(f->LookupKeyFields);
    if (keys.isEmpty() || keys.size() != lkeys.size())
        return QVariant();
    QVariantList vals;
    for (const QString &k : keys) {
        TField *kf = FieldByName(k);
        const QVariant v = fieldValue(kf);
        if (isNullValue(v))
            return QVariant();
        vals << kf->fromStored(v);
    }
    QVariant direct;
    if (lds->lookupByKey(lkeys, vals, f->LookupResultField, direct))
        return direct;
    const int row = lds->findRow(lkeys, vals, 0);
    if (row < 0)
        return QVariant();
    TField *rf = lds->FieldByName(f->LookupResultField);
    return lds->rowFieldValue(lds->m_view[size_t(row)], rf);
}

// Resets every slot to null and marks rowIndex as the cached row. During OnCalcFields, the state
// is dsCalcFields and m_inCalc lets setFieldValue fill slots. m_calcFromEdit makes reads of the
// current record use the edit buffer when called with -2 while editing. Every saved flag is
// restored, also on exceptions.
void TDataSet::computeCalc(int rowIndex) const
{
    auto *self = const_cast<TDataSet *>(this);
    m_calcValues.assign(size_t(m_calcCount), QVariant());
    m_calcRow = rowIndex;
    if (!OnCalcFields)
        return;
    const int savedCtx = m_ctxRow;
    const TDataSetState savedState = m_state;
    const bool savedIn = m_inCalc;
    const bool savedEdit = m_calcFromEdit;
    m_calcFromEdit = rowIndex == -2 && (m_state == dsEdit || m_state == dsInsert);
    m_ctxRow = rowIndex;
    m_inCalc = true;
    self->m_state = dsCalcFields;
    auto restore = [&] {
        m_ctxRow = savedCtx;
        self->m_state = savedState;
        m_inCalc = savedIn;
        m_calcFromEdit = savedEdit;
    };
    try {
        self->OnCalcFields(*self);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

QVariant TDataSet::fieldValue(const TField *f) const
{
    // A field owned by another dataset is answered by that dataset.
    if (f->m_dataSet != this)
        return f->m_dataSet->fieldValue(f);
    const bool current = m_ctxRow == -2;
    // Reads of the current record come from the edit buffer while editing or inserting. The same
    // holds during a calculation started from that buffer.
    const bool editing = current && (m_state == dsEdit || m_state == dsInsert || (m_inCalc && m_calcFromEdit));
    int row = -1;
    if (!current)
        row = m_ctxRow;
    else if (m_cur >= 0 && m_state != dsInactive)
        row = m_view[size_t(m_cur)];
    switch (f->m_kind) {
    case fkData:
        if (f->m_col < 0)
            return QVariant();
        if (editing)
            return m_editValues.value(f->m_col);
        if (row < 0)
            return QVariant();
        return storedAt(row, f->m_col);
    case fkLookup:
        if (!editing && row < 0)
            return QVariant();
        return lookupValue(f, row);
    case fkCalculated:
        // Inside OnCalcFields, slots are read as filled so far, without recomputing. This avoids
        // recursion.
        if (m_inCalc)
            return m_calcValues.size() > size_t(f->m_calcSlot) ? m_calcValues[size_t(f->m_calcSlot)] : QVariant();
        if (editing) {
            // Recomputed from the edit buffer each time.
            computeCalc(-2);
            QVariant v = m_calcValues.size() > size_t(f->m_calcSlot) ? m_calcValues[size_t(f->m_calcSlot)] : QVariant();
            // The cache marker is cleared, so buffer results are never taken as a stored row's
            // values.
            m_calcRow = -1;
            return v;
        }
        if (row < 0)
            return QVariant();
        // Calculated values of a stored row are computed once and reused until m_calcRow is reset
        // by an edit, post, delete or rebuilt view.
        if (m_calcRow != row)
            computeCalc(row);
        return m_calcValues.size() > size_t(f->m_calcSlot) ? m_calcValues[size_t(f->m_calcSlot)] : QVariant();
    }
    return QVariant();
}

QVariant TDataSet::oldFieldValue(const TField *f) const
{
    if (f->m_kind != fkData || f->m_col < 0)
        return fieldValue(f);
    if (m_state == dsEdit)
        return m_editOld.value(f->m_col);
    if (m_state == dsInsert)
        return QVariant();
    return fieldValue(f);
}

// Routing depends on field kind. Calculated fields accept writes only inside OnCalcFields, into
// their slot. Lookup fields write their key fields. Data fields need edit or insert mode and a
// writable field.
void TDataSet::setFieldValue(TField *f, const QVariant &value)
{
    if (f->m_dataSet != this) {
        f->m_dataSet->setFieldValue(f, value);
        return;
    }
    if (f->m_kind == fkCalculated) {
        if (!m_inCalc)
            dbError(QStringLiteral("Field '%1' cannot be modified").arg(f->m_fieldName));
        if (m_calcValues.size() <= size_t(f->m_calcSlot))
            m_calcValues.resize(size_t(f->m_calcSlot) + 1);
        m_calcValues[size_t(f->m_calcSlot)] = f->toStored(value);
        return;
    }
    if (m_state != dsEdit && m_state != dsInsert)
        dbError(QStringLiteral("Dataset not in edit or insert mode"));
    if (f->ReadOnly)
        dbError(QStringLiteral("Field '%1' cannot be modified").arg(f->m_fieldName));
    if (f->m_kind == fkLookup) {
        // Picking a lookup value sets the key field(s) to the matching lookup record's keys.
        TDataSet *lds = f->LookupDataSet;
        const QStringList keys = splitFieldNames(f->KeyFields);
        const QStringList lkeys = splitFieldNames(f->LookupKeyFields);
        if (!lds || !lds->OpenIfWaiting() || keys.size() != lkeys.size())
            dbError(QStringLiteral("Field '%1' cannot be modified").arg(f->m_fieldName));
        QVariantList newKeys;
        // A null value clears every key. Otherwise the first lookup row whose result field equals
        // the value supplies its key values. These are written through setFieldValue, so each key
        // field gets its own validation and events. A value not found raises an error.
        if (isNullValue(value)) {
            for (int i = 0; i < keys.size(); ++i)
                newKeys << QVariant();
        } else {
            const int row = lds->findRow(QStringList{f->LookupResultField}, QVariantList{value}, 0);
            if (row < 0)
                dbError(QStringLiteral("'%1' is not in the list of field '%2'").arg(value.toString(), f->m_fieldName));
            for (const QString &lk : lkeys)
                newKeys << lds->FieldByName(lk)->fromStored(lds->rowFieldValue(lds->m_view[size_t(row)], lds->FieldByName(lk)));
        }
        for (int i = 0; i < keys.size(); ++i)
            setFieldValue(FieldByName(keys[i]), newKeys[i]);
        return;
    }
    if (f->m_col < 0)
        return;
    // OnValidate sees the new value already in the buffer. If it throws, the old value returns and
    // the field is not flagged as changed.
    const QVariant stored = f->toStored(value);
    if (f->OnValidate) {
        const QVariant saved = m_editValues[f->m_col];
        m_editValues[f->m_col] = stored;
        try {
            f->OnValidate(*f);
        } catch (...) {
            m_editValues[f->m_col] = saved;
            throw;
        }
    }
    m_editValues[f->m_col] = stored;
    m_editChanged[size_t(f->m_col)] = true;
    m_modified = true;
    m_calcRow = -1;
    if (f->OnChange)
        f->OnChange(*f);
    sendEvent(TDataSource::evRecord, f);
}

// row is a position in the view. Data fields are decoded directly from storage, other kinds
// through rowFieldValue. Out-of-range rows, an inactive dataset or a null field give null.
QVariant TDataSet::valueAt(int row, const TField *field)
{
    if (!Active() || row < 0 || row >= int(m_view.size()) || !field)
        return QVariant();
    if (field->m_kind == fkData)
        return field->m_col < 0 ? QVariant() : storedAt(m_view[size_t(row)], field->m_col);
    return rowFieldValue(m_view[size_t(row)], field);
}

} // namespace platform::db
