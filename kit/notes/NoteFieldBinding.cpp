/*
 * Connects a named field of a data source's current record to the note editor. TFieldMemoBinding
 * reads and writes the field through the dataset that its nested Link reaches. Link receives the
 * data-link notifications and turns each relevant one into a call of OnChanged. The owner's
 * m_writing flag, raised during SetText, keeps the editor's own write from coming back to it as a
 * reload. The file also holds TDBRichEdit::SetDataSource, which creates and owns such a binding.
 */
#include "kit/notes/NoteEditor.h"

#include "platform/db/DataSet.h"

namespace kit {

// Follows the data source: a new record, a reload or another value of the field shows anew.
class TFieldMemoBinding::Link : public platform::db::TDataLink {
public:
    // Holds the owner as a plain pointer; the owner owns the Link through m_link, so the Link
    // never outlives it.
    explicit Link(TFieldMemoBinding *owner) : m_owner(owner) {}

protected:
    void ActiveChanged() override { changed(); }
    void DataSetChanged() override { changed(); }
    void DataSetScrolled(int) override { changed(); }
    void RecordChanged(platform::db::TField *field) override
    {
        // A null field means the whole record changed. A named field counts only if it is this
        // binding's field, compared case-insensitively.
        if (!field || field->FieldName().compare(m_owner->m_field, Qt::CaseInsensitive) == 0)
            changed();
    }

private:
    void changed()
    {
        // Suppressed during SetText, so the editor is not reloaded with the text it has just
        // written.
        if (!m_owner->m_writing && m_owner->OnChanged)
            m_owner->OnChanged();
    }
    TFieldMemoBinding *m_owner;
};

TFieldMemoBinding::TFieldMemoBinding(platform::db::TDataSource *source, const QString &fieldName)
    : m_link(std::make_unique<Link>(this)), m_field(fieldName)
{
    m_link->SetDataSource(source);
}

TFieldMemoBinding::~TFieldMemoBinding()
{
    // Detaches from the source so no notifications arrive while the binding is being destroyed.
    m_link->SetDataSource(nullptr);
}

QString TFieldMemoBinding::Text() const
{
    platform::db::TDataSet *ds = m_link->DataSet();
    // No dataset, a closed one or an empty one all read as an empty note.
    if (!ds || !ds->Active() || ds->IsEmpty())
        return {};
    platform::db::TField *f = ds->FindField(m_field);
    return f ? f->getAsString() : QString();
}

bool TFieldMemoBinding::CanModify() const
{
    platform::db::TDataSet *ds = m_link->DataSet();
    platform::db::TField *f = ds ? ds->FindField(m_field) : nullptr;
    return ds && ds->Active() && ds->CanModify() && f && !f->ReadOnly;
}

void TFieldMemoBinding::SetText(const QString &text)
{
    platform::db::TDataSet *ds = m_link->DataSet();
    if (!ds)
        return;
    platform::db::TField *f = ds->FieldByName(m_field);
    // The flag covers both Edit and the field write, because both can notify the link. The catch
    // block clears it before rethrowing.
    m_writing = true;
    try {
        if (ds->State() != platform::db::dsEdit && ds->State() != platform::db::dsInsert)
            ds->Edit();
        // An unchanged text is not written, so the field is not touched for nothing.
        if (f->getAsString() != text)
            f->setAsString(text);
    } catch (...) {
        m_writing = false;
        throw;
    }
    m_writing = false;
}

bool TFieldMemoBinding::Editing() const
{
    platform::db::TDataSet *ds = m_link->DataSet();
    return ds && (ds->State() == platform::db::dsEdit || ds->State() == platform::db::dsInsert);
}

void TFieldMemoBinding::Post()
{
    if (platform::db::TDataSet *ds = m_link->DataSet())
        ds->Post();
}

void TDBRichEdit::SetDataSource(platform::db::TDataSource *source)
{
    if (!source) {
        SetBinding(nullptr);
        return;
    }
    SetBinding(nullptr); // lets go of a binding made here before
    // DataField is read now; changing it later takes effect only on the next SetDataSource.
    auto binding = std::make_unique<TFieldMemoBinding>(source, DataField);
    TMemoBinding *raw = binding.get();
    // Ownership is stored before SetBinding, whose reset check then keeps this binding.
    m_ownBinding = std::move(binding);
    SetBinding(raw);
}

} // namespace kit
