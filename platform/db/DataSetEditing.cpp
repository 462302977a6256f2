// Editing a dataset's records: the edit buffer, inserting, posting, cancelling and deleting.
#include "platform/db/DataSet.h"

#include "platform/db/DataSetRowSource.h"
#include "platform/db/DataSource.h"
#include "platform/db/Session.h"

#include <algorithm>

namespace platform::db {

// Resolves the current position in two steps: m_cur indexes m_view, whose entry is an index into
// m_rows. For example, m_cur 1 with m_view [0,3,4] decodes m_rows[3]. With no current record
// (m_cur < 0) the list is empty.
QVariantList TDataSet::currentStoredValues() const
{
    if (m_cur < 0)
        return QVariantList();
    return decodeRow(m_rows[size_t(m_view[size_t(m_cur)])].data, int(m_columns.size()));
}

// For an insert, the buffer is one null value per column. For an edit, it is a copy of the stored
// row. m_editOld keeps the starting values for oldFieldValue and writeUpdate. Clearing the change
// flags and m_modified starts a fresh edit. Resetting m_calcRow drops cached calculated values, so
// they are recomputed from the buffer.
void TDataSet::startEditBuffer(bool inserting)
{
    const int n = int(m_columns.size());
    if (inserting) {
        m_editValues = QVariantList();
        m_editValues.reserve(n);
        for (int i = 0; i < n; ++i)
            m_editValues << QVariant();
        m_editOld = m_editValues;
    } else {
        m_editValues = currentStoredValues();
        m_editOld = m_editValues;
    }
    m_editChanged.assign(size_t(n), false);
    m_modified = false;
    m_calcRow = -1;
}

bool TDataSet::CanModify() const { return Active() && canModifyData(); }

void TDataSet::Edit()
{
    checkActive();
    // A second Edit while editing or inserting does nothing, so the pending buffer keeps its
    // changes.
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    m_session->finishReads();
    // With no record to edit, Edit becomes an Insert.
    if (m_view.empty()) {
        Insert();
        return;
    }
    if (!canModifyData())
        dbError(QStringLiteral("Cannot modify a read-only dataset"));
    // A false result from the before-handler abandons the edit and leaves the state as it was.
    if (!fireBefore(BeforeEdit))
        return;
    startEditBuffer(false);
    setState(dsEdit);
    fire(AfterEdit);
}

// Defaults are read from the trimmed DefaultExpression. Text in matching quotes loses the quotes:
// 'abc' gives abc, but 'abc" stays as written. true and false in any case become booleans.
// Anything else is passed as text to toStored. Each applied default is flagged as changed so that
// writeInsert sends it.
void TDataSet::applyDefaults()
{
    for (TField *f : std::as_const(m_fields)) {
        if (f->m_kind != fkData || f->m_col < 0 || f->DefaultExpression.trimmed().isEmpty())
            continue;
        QString e = f->DefaultExpression.trimmed();
        QVariant v;
        if (e.size() >= 2 && (e.startsWith(QLatin1Char('\'')) || e.startsWith(QLatin1Char('"'))) && e.endsWith(e[0]))
            v = e.mid(1, e.size() - 2);
        else if (e.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            v = true;
        else if (e.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            v = false;
        else
            v = e;
        // Only a conversion error drops the default. Any other exception reaches insertRecord,
        // which backs out the insert.
        try {
            m_editValues[f->m_col] = f->toStored(v);
            m_editChanged[size_t(f->m_col)] = true;
        } catch (const EDatabaseError &) {
            // A default that does not fit the field is left out.
        }
    }
}

void TDataSet::insertRecord(bool append)
{
    checkActive();
    // Any pending edit or insert is posted or cancelled before the new record starts.
    CheckBrowseMode();
    m_session->finishReads();
    if (!canModifyData())
        dbError(QStringLiteral("Cannot modify a read-only dataset"));
    if (!fireBefore(BeforeInsert))
        return;
    fire(BeforeScroll);
    // The new record's place in the view, used later by Post. Append puts it at the end: with 5
    // rows, place 5. Insert puts it at the current position, or at 0 when there is none.
    m_insertAt = append ? int(m_view.size()) : (m_cur < 0 ? 0 : m_cur);
    startEditBuffer(true);
    m_state = dsInsert; // links hear of it below, after the record is initialised
    try {
        applyDefaults();
        initNewRecord();
        if (OnNewRecord)
            OnNewRecord(*this);
    } catch (...) {
        m_state = dsBrowse;
        m_editValues.clear();
        throw;
    }
    // The state goes back to browse for a moment so that setState sees a real change from browse
    // to insert.
    m_state = dsBrowse;
    setState(dsInsert);
    // Defaults and OnNewRecord do not count as user changes, so CheckBrowseMode cancels an
    // untouched insert. Their change flags still hold, so a post writes them.
    m_modified = false;
    if (append)
        m_eof = true;
    sendEvent(TDataSource::evChanged);
    fire(AfterInsert);
    fire(AfterScroll);
}

void TDataSet::Insert() { insertRecord(false); }
void TDataSet::Append() { insertRecord(true); }

void TDataSet::Post()
{
    checkActive();
    UpdateRecord();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    if (!fireBefore(BeforePost))
        return;
    // Validation runs before anything is written. Required data fields need a value, except
    // auto-increment ones. A non-null value must also satisfy the field's CustomConstraint,
    // evaluated case-insensitively over this dataset's values. Failure raises
    // ConstraintErrorMessage, or a built-in text when that is empty.
    for (TField *f : std::as_const(m_fields)) {
        if (f->m_kind != fkData || f->m_col < 0)
            continue;
        const bool isNull = isNullValue(m_editValues[f->m_col]);
        if (f->Required && isNull && f->DataType() != ftAutoInc)
            dbError(QStringLiteral("Field '%1' must have a value").arg(f->DisplayName()));
        if (!isNull && !f->CustomConstraint.trimmed().isEmpty()) {
            RowSource src(this);
            if (!TFilterExpr::parse(f->CustomConstraint).evaluate(src, foCaseInsensitive))
                throw EDatabaseError(f->ConstraintErrorMessage.isEmpty()
                                         ? QStringLiteral("Field '%1': the value breaks the rule %2").arg(f->DisplayName(), f->CustomConstraint)
                                         : f->ConstraintErrorMessage);
        }
    }
    const bool inserting = m_state == dsInsert;
    m_session->finishReads();
    // For an insert, the id comes from writeInsert. For an edit, it is the stored id of the
    // current row.
    qint64 id = 0;
    if (inserting) {
        id = writeInsert(m_editValues, m_editChanged);
    } else {
        id = m_rows[size_t(m_view[size_t(m_cur)])].id;
        // An edit that changed no column writes nothing.
        bool any = false;
        for (bool c : m_editChanged)
            any = any || c;
        if (any)
            writeUpdate(id, m_editOld, m_editValues, m_editChanged);
    }
    // In this branch, all rows are read again and the view rebuilt, then the posted row is found
    // again by its id.
    if (rereadAfterPost()) {
        // A copy is kept because the buffer is cleared before the reread.
        const QVariantList written = m_editValues;
        m_state = dsBrowse;
        m_editValues.clear();
        m_modified = false;
        readRows();
        buildView();
        m_cur = -1;
        for (size_t i = 0; i < m_view.size(); ++i)
            if (m_rows[size_t(m_view[i])].id == id) {
                m_cur = int(i);
                break;
            }
        // The record as stored, also when the filter hides it.
        m_postedId = id;
        m_postedValues.clear();
        if (m_cur >= 0 && m_rows[size_t(m_view[size_t(m_cur)])].id == id) {
            m_postedValues = decodeRow(m_rows[size_t(m_view[size_t(m_cur)])].data, int(m_columns.size()));
        } else {
            for (const Row &row : m_rows)
                if (row.id == id) {
                    m_postedValues = decodeRow(row.data, int(m_columns.size()));
                    break;
                }
        }
        if (m_postedValues.isEmpty()) {
            // Outside what the dataset reads at all: the values as written, and a number the
            // database handed out is the row's identity.
            m_postedValues = written;
            for (size_t c = 0; c < m_columns.size() && c < size_t(m_postedValues.size()); ++c)
                if (m_columns[c].autoInc && isNullValue(m_postedValues[int(c)]))
                    m_postedValues[int(c)] = id;
        }
        // When the posted row is not in the view, the position is clamped into range. An insert
        // aimed at place 7 in a 3-row view lands on 2. An edit, with m_cur now -1, lands on 0.
        if (m_cur < 0 && !m_view.empty())
            m_cur = std::clamp(inserting ? m_insertAt : m_cur, 0, int(m_view.size()) - 1);
        m_bof = m_eof = false;
        if (m_view.empty())
            m_bof = m_eof = true;
        // The editing state is put back so that setState(dsBrowse) below reports the change.
        m_state = inserting ? dsInsert : dsEdit;
    } else {
        // Without a reread, the local rows are patched in place. A new row is appended to m_rows,
        // and its index is put into the view at m_insertAt, clamped to 0..view size. For example,
        // m_insertAt 2 in a view [0,1,2] gives [0,1,3,2], with the cursor on 2.
        m_postedId = id;
        m_postedValues = m_editValues;
        Row r;
        r.data = encodeRow(m_editValues);
        if (inserting) {
            r.id = id;
            m_rows.push_back(std::move(r));
            const int at = std::clamp(m_insertAt, 0, int(m_view.size()));
            m_view.insert(size_t(at), int(m_rows.size()) - 1);
            m_cur = at;
        } else {
            m_rows[size_t(m_view[size_t(m_cur)])].data = r.data;
        }
        m_bof = m_eof = false;
    }
    m_editValues.clear();
    m_editOld.clear();
    m_modified = false;
    m_calcRow = -1;
    // The generation is raised by every change to rows or view in this code.
    ++m_generation;
    setState(dsBrowse);
    sendEvent(TDataSource::evChanged);
    fire(AfterPost);
}

// Returns the last posted record's value for one of this dataset's data fields. It is null when
// nothing has been posted.
QVariant TDataSet::PostedValue(const TField *field) const
{
    if (!field || field->m_dataSet != this || field->m_kind != fkData || field->m_col < 0
        || field->m_col >= m_postedValues.size())
        return QVariant();
    return field->fromStored(m_postedValues[field->m_col]);
}

// Writes one column of the last posted record straight to storage while browsing. Only that column
// is flagged, with m_postedValues as the old values. The matching loaded row, if any, is
// re-encoded.
void TDataSet::SetPostedValue(TField *field, const QVariant &value)
{
    checkActive();
    if (m_state != dsBrowse)
        dbError(QStringLiteral("Dataset not in browse mode"));
    if (!field || field->m_dataSet != this || field->m_kind != fkData || field->m_col < 0
        || field->m_col >= m_postedValues.size())
        dbError(QStringLiteral("No posted record to write"));
    if (!canModifyData())
        dbError(QStringLiteral("Cannot modify a read-only dataset"));
    QVariantList values = m_postedValues;
    values[field->m_col] = field->toStored(value);
    std::vector<bool> changed(m_columns.size(), false);
    changed[size_t(field->m_col)] = true;
    writeUpdate(m_postedId, m_postedValues, values, changed);
    m_postedValues = values;
    for (Row &row : m_rows)
        if (row.id == m_postedId) {
            row.data = encodeRow(values);
            break;
        }
    m_calcRow = -1;
    ++m_generation;
    sendEvent(TDataSource::evChanged);
}

// An inserted record never reached m_rows, so dropping the buffer is enough to undo it.
void TDataSet::Cancel()
{
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    if (!fireBefore(BeforeCancel))
        return;
    m_editValues.clear();
    m_editOld.clear();
    m_modified = false;
    m_calcRow = -1;
    setState(dsBrowse);
    sendEvent(TDataSource::evChanged);
    fire(AfterCancel);
}

// Leaves edit or insert mode: the record is posted when modified and cancelled otherwise. An
// inactive dataset is left alone.
void TDataSet::CheckBrowseMode()
{
    if (!Active())
        return;
    if (m_state == dsEdit || m_state == dsInsert) {
        UpdateRecord();
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

void TDataSet::Delete()
{
    checkActive();
    // Deleting an unposted insert just cancels it.
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    m_session->finishReads();
    if (m_view.empty() || m_cur < 0)
        dbError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (!canModifyData())
        dbError(QStringLiteral("Cannot modify a read-only dataset"));
    // A pending edit is thrown away before BeforeDelete runs, so it stays lost even if the handler
    // vetoes the delete.
    if (m_state == dsEdit) {
        m_editValues.clear();
        m_modified = false;
        setState(dsBrowse);
    }
    if (!fireBefore(BeforeDelete))
        return;
    fire(BeforeScroll);
    // The row is removed from storage, m_rows and the view. View entries above the removed index
    // then shift down by one. For example, view [0,2,3] with m_cur 1 removes row 2 and becomes
    // [0,2].
    const int rowIndex = m_view[size_t(m_cur)];
    writeDelete(m_rows[size_t(rowIndex)].id, decodeRow(m_rows[size_t(rowIndex)].data, int(m_columns.size())));
    m_rows.erase(size_t(rowIndex));
    m_view.erase(size_t(m_cur));
    for (int &v : m_view)
        if (v > rowIndex)
            --v;
    // The cursor stays at the same place, or moves to the new last record. It becomes -1 when the
    // view is empty.
    if (m_cur >= int(m_view.size()))
        m_cur = int(m_view.size()) - 1;
    m_bof = m_eof = m_view.empty();
    m_calcRow = -1;
    ++m_generation;
    sendEvent(TDataSource::evChanged);
    fire(AfterDelete);
    fire(AfterScroll);
}

} // namespace platform::db
