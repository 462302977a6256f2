/*
 * A data-aware combo box whose field holds a key from a list dataset. Two field links drive it:
 * the list link rebuilds the items, where each item's text is ListField and its data is KeyField,
 * and the main link selects the item whose key equals the field. The user chooses either by
 * picking from the popup (activated) or by typing and then pressing Enter or leaving the box
 * (commitText). Both paths end in choose, which writes the key through writeField. m_showing stops
 * the box's own redraws from being taken as choices. m_committing stops the focus loss caused by
 * an add question from committing the text a second time.
 */
#include "platform/widgets/DBLookupComboBox.h"

#include "platform/core/UiService.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>

using namespace platform::db;

namespace platform::widgets {

// --- lookup combo box ------------------------------------------------------------------------

TDBLookupComboBox::TDBLookupComboBox(QWidget *parent)
    : QComboBox(parent), m_link(std::make_unique<TFieldDataLink>()), m_listLink(std::make_unique<TFieldDataLink>())
{
    setEditable(true);
    // Typed text is never added as an item. commitText alone decides what happens to it.
    setInsertPolicy(QComboBox::NoInsert);
    m_link->onShow = [this] { refresh(); };
    m_listLink->onShow = [this] { refreshList(); };
    connect(this, &QComboBox::activated, this, [this](int index) { choose(index, true); });
    connect(lineEdit(), &QLineEdit::returnPressed, this, [this] { commitText(); });
}

TDBLookupComboBox::~TDBLookupComboBox() = default;

TDataSource *TDBLookupComboBox::ListSource() const
{
    return m_listLink->DataSource();
}

void TDBLookupComboBox::SetListSource(TDataSource *source)
{
    m_listLink->SetDataSource(source);
    refreshList();
}

void TDBLookupComboBox::SetListFields(const QString &keyField, const QString &listField)
{
    KeyField = keyField;
    ListField = listField;
    refreshList();
}

void TDBLookupComboBox::refreshList()
{
    // While items are cleared and added, m_showing makes choose ignore any call.
    m_showing = true;
    clear();
    TDataSet *list = m_listLink->DataSet();
    if (list && list->Active()) {
        TField *key = list->FindField(KeyField);
        TField *text = list->FindField(ListField);
        if (key && text)
            for (int r = 0; r < list->RecordCount(); ++r)
                addItem(text->formatDisplay(list->valueAt(r, text)), key->fromStored(list->valueAt(r, key)));
    }
    m_showing = false;
    // After a rebuild the field's key is selected again among the new items.
    refresh();
}

int TDBLookupComboBox::findKey(const QVariant &key) const
{
    if (key.isNull() || !key.isValid())
        return -1;
    for (int i = 0; i < count(); ++i) {
        const QVariant k = itemData(i);
        // Keys match by value or by their string form, so a field value of 5 finds an item whose
        // key is stored as "5".
        if (k == key || k.toString() == key.toString())
            return i;
    }
    return -1;
}

QVariant TDBLookupComboBox::KeyValue() const
{
    TField *f = Field();
    return f && !f->IsNull() ? f->getAsVariant() : QVariant();
}

void TDBLookupComboBox::refresh()
{
    m_showing = true;
    const int i = findKey(KeyValue());
    setCurrentIndex(i);
    // An editable box keeps its typed text at index -1, so the text is cleared explicitly.
    if (i < 0)
        setEditText(QString());
    lineEdit()->setReadOnly(!m_link->CanModify());
    m_showing = false;
}

void TDBLookupComboBox::revert()
{
    refresh();
}

void TDBLookupComboBox::choose(int index, bool byUser)
{
    if (m_showing || index < 0)
        return;
    const QVariant key = itemData(index);
    // Picking the key already in the field writes nothing. It only redraws, which drops any typed
    // text.
    if (key == KeyValue()) {
        refresh();
        return;
    }
    // When the write is refused, the box shows the field's value again and OnChange is not called.
    if (!writeField(this, *m_link, [&](TField *f) { f->setAsVariant(key); })) {
        refresh();
        return;
    }
    refresh();
    // Choices made by program through SetKeyValue do not call OnChange.
    if (byUser)
        callHandler(OnChange, *this);
}

void TDBLookupComboBox::SetKeyValue(const QVariant &key)
{
    const int i = findKey(key);
    if (i >= 0)
        choose(i, false);
    else if (key.isNull() && writeField(this, *m_link, [](TField *f) { f->Clear(); }))
        refresh();
}

bool TDBLookupComboBox::commitText()
{
    // The add question takes the focus from the box: that is no second leaving of it.
    if (m_committing)
        return false;
    // The rollback resets m_committing on every return path, including the exits taken from inside
    // the handler's question.
    const QScopedValueRollback<bool> committing(m_committing, true);
    const QString typed = currentText();
    const int shown = findKey(KeyValue());
    // Text that equals the item already shown is taken as is, without a lookup or a write.
    if (shown >= 0 && itemText(shown) == typed)
        return true;
    // MatchFixedString matches the whole text without regard to case, so "paris" finds "Paris".
    auto lookUp = [&] { return findText(typed, Qt::MatchFixedString); };
    int i = lookUp();
    if (i < 0) {
        bool recheck = false;
        try {
            if (OnNotInList)
                OnNotInList(*this, typed, recheck);
        } catch (const EAbort &) {
            recheck = false;
        } catch (const std::exception &e) {
            recheck = false;
            showError(this, e);
        }
        if (recheck) {
            // The items are rebuilt so that a row the handler appended can be found.
            refreshList();
            i = lookUp();
        }
        if (i < 0) {
            // The typed text is dropped; nothing to simulate, the box shows the field again.
            revert();
            return false;
        }
    }
    choose(i, true);
    return true;
}

TDBLookupComboBox::NotInListHandler TDBLookupComboBox::addToList(std::function<bool()> ask,
                                                                 std::function<QString(const QString &)> question)
{
    return [ask = std::move(ask), question = std::move(question)](TDBLookupComboBox &box, const QString &text,
                                                                   bool &recheck) {
        // Every early return leaves recheck false, so the box drops the text.
        recheck = false;
        if (text.trimmed().isEmpty())
            return;
        if (ask && ask()) {
            const QString q = question ? question(text) : text;
            if (platform::ui().message(&box, q, platform::MsgIcon::Information,
                                       platform::BtnYes | platform::BtnNo) != platform::BtnYes)
                return;
        }
        TDataSet *list = box.ListSource() ? box.ListSource()->DataSet() : nullptr;
        if (!list || !list->Active())
            return;
        list->Append();
        try {
            list->FieldByName(box.ListField)->setAsString(text);
            list->Post();
        } catch (...) {
            // The append is cancelled so the list dataset does not stay in insert state. The error
            // is rethrown so commitText shows it.
            list->Cancel();
            throw;
        }
        recheck = true;
    };
}

void TDBLookupComboBox::focusOutEvent(QFocusEvent *e)
{
    // The popup list takes the focus for a while; that is no leaving. Nor is the question
    // about the typed text, which the box is taking already.
    if (e->reason() != Qt::PopupFocusReason && !m_committing) {
        commitText();
        callHandler(OnExit, *this);
    }
    QComboBox::focusOutEvent(e);
}

void TDBLookupComboBox::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        // Esc takes back what was typed; with nothing typed it is the window's (a dialog cancels).
        const int shown = findKey(KeyValue());
        // Esc is used here only when the text differs from the shown item's text, or from an empty
        // text when no item is shown.
        if (currentText() != (shown >= 0 ? itemText(shown) : QString())) {
            revert();
            e->accept();
        } else {
            e->ignore();
        }
        return;
    }
    QComboBox::keyPressEvent(e);
}

} // namespace platform::widgets
