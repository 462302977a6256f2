/*
 * Data-aware Qt controls, each holding a TFieldDataLink whose onShow hook calls the control's
 * refresh to copy the field into the widget. The link's Field, CanModify and Edit decide whether
 * user input may be written. Input goes through writeField, which puts the data set into edit
 * state and sets the link's writing flag around the write; errors are shown and an EAbort ends
 * silently. Number and date edits also commit through the link's onUpdate hook. A lookup combo
 * fills its list from a second link, and a navigator drives the data set and enables its buttons
 * from its state.
 */
#include "platform/widgets/DBControls.h"

#include "platform/core/UiService.h"
#include "platform/rtf/Rtf.h"
#include "platform/widgets/WidgetTexts.h"

#include <QCalendarWidget>
#include <QDoubleValidator>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpression>
#include <QStyle>
#include <QToolButton>

using namespace platform::db;

namespace platform::widgets {

namespace {

void showError(QWidget *w, const std::exception &e)
{
    platform::ui().error(w, QString::fromUtf8(e.what()));
}

// Runs a write to the field with the link marked, so the control's own change is not shown
// back to it while the user types.
template <class F>
bool writeField(QWidget *w, TFieldDataLink &link, F &&write)
{
    // Returns true only when the write ran without throwing. It returns false with no field, when
    // Edit refuses, on EAbort, or on any other std::exception, which is shown first. writing is
    // reset on every exit path so a failed write does not leave the link marked.
    TField *f = link.Field();
    if (!f)
        return false;
    try {
        if (!link.Edit())
            return false;
        link.writing = true;
        write(f);
        link.writing = false;
        return true;
    } catch (const EAbort &) {
        link.writing = false;
    } catch (const std::exception &e) {
        link.writing = false;
        showError(w, e);
    }
    return false;
}

// Calls an event handler of a control; its errors are shown, an abort ends it silently.
template <class Handler, class Control>
void callHandler(const Handler &handler, Control &control)
{
    try {
        if (handler)
            handler(control);
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        showError(&control, e);
    }
}

} // namespace

// --- link ------------------------------------------------------------------------------------

TField *TFieldDataLink::Field() const
{
    TDataSet *ds = DataSet();
    // There is no field while the data set is missing or inactive or FieldName is empty; otherwise
    // FindField decides.
    if (!ds || !ds->Active() || FieldName.isEmpty())
        return nullptr;
    return ds->FindField(FieldName);
}

bool TFieldDataLink::CanModify() const
{
    TField *f = Field();
    // Only a data-kind field that is not read-only, in a data set that allows changes, can be
    // written.
    return f && !f->ReadOnly && f->FieldKind() == fkData && DataSet()->CanModify();
}

bool TFieldDataLink::Edit()
{
    TDataSet *ds = DataSet();
    if (!ds || !CanModify())
        return false;
    // A browsing data set is switched into edit; an insert or edit already running is kept, and
    // any other state makes the call fail.
    if (ds->State() == dsBrowse)
        ds->Edit();
    return ds->State() == dsEdit || ds->State() == dsInsert;
}

void TFieldDataLink::RecordChanged(TField *field)
{
    // A null field means the whole record changed and always reshows; otherwise only a change to
    // this link's field, with the name compared ignoring case, does.
    if (!field || field->FieldName().compare(FieldName, Qt::CaseInsensitive) == 0)
        show();
}

// --- line edit -------------------------------------------------------------------------------

TDBEdit::TDBEdit(QWidget *parent) : QLineEdit(parent), m_link(std::make_unique<TFieldDataLink>())
{
    m_link->onShow = [this] { refresh(); };
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        // OnChange runs only after a successful write. Otherwise a field that cannot be modified
        // has its own text shown again, while a failed write on a modifiable field leaves the
        // typed text in the box.
        if (writeField(this, *m_link, [&](TField *f) { f->SetText(text); }) && OnChange)
            OnChange(*this);
        else if (!m_link->CanModify())
            refresh();
    });
}

TDBEdit::~TDBEdit() = default;

void TDBEdit::refresh()
{
    TField *f = Field();
    const QString t = f ? f->Text() : QString();
    // Setting identical text is skipped so the cursor is not moved to the end while the user
    // types.
    if (t != text())
        setText(t);
    setReadOnly(!m_link->CanModify());
}

void TDBEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    callHandler(OnExit, *this);
}

// --- number edit -----------------------------------------------------------------------------

TDBNumberEdit::TDBNumberEdit(QWidget *parent) : QLineEdit(parent), m_link(std::make_unique<TFieldDataLink>())
{
    m_link->onShow = [this] { refresh(); };
    m_link->onUpdate = [this] { commit(); };
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::returnPressed, this, [this] { commit(); });
}

TDBNumberEdit::~TDBNumberEdit() = default;

void TDBNumberEdit::refresh()
{
    TField *f = Field();
    QString t;
    if (f && !f->IsNull()) {
        t = f->Text();
        // With Decimals of zero or more the value is shown with that many decimals and the
        // locale's decimal sign, e.g. 3.14159 with Decimals 2 shows as 3.14; a negative Decimals
        // keeps the field's own text.
        if (Decimals >= 0)
            t = QLocale().toString(f->getAsFloat(), 'f', Decimals);
    }
    setText(t);
    setReadOnly(!m_link->CanModify());
}

bool TDBNumberEdit::commit()
{
    // Empty text stands for a null value. Text the locale cannot read gets a second try in the C
    // locale with commas turned into points, so "2,5" becomes 2.5. Text neither reading accepts
    // shows an error and puts the field's value back.
    const QString t = text().trimmed();
    TField *f = Field();
    if (!f)
        return false;
    QVariant value;
    if (!t.isEmpty()) {
        bool ok = false;
        double d = QLocale().toDouble(t, &ok);
        if (!ok)
            d = QLocale::c().toDouble(QString(t).replace(u',', u'.'), &ok);
        if (!ok) {
            platform::ui().error(this, widgetText(QStringLiteral("InvalidNumber"),
                                                  QStringLiteral("\"%1\" is not a number.")).arg(t));
            refresh();
            return false;
        }
        // Integer fields get the nearest whole number with halves away from zero: 2.5 is stored as
        // 3 and -2.5 as -3.
        value = isIntegerType(f->DataType()) ? QVariant(qint64(std::llround(d))) : QVariant(d);
    }
    const QVariant old = f->IsNull() ? QVariant() : f->getAsVariant();
    // Nothing is written when both values are null or both convert to the same double, so leaving
    // an unchanged box does not put the data set into edit.
    if (value.isNull() == old.isNull() && (value.isNull() || value.toDouble() == old.toDouble()))
        return true;
    const bool ok = writeField(this, *m_link, [&](TField *fld) { value.isNull() ? fld->Clear() : fld->setAsVariant(value); });
    refresh();
    return ok;
}

void TDBNumberEdit::focusOutEvent(QFocusEvent *e)
{
    // The value is committed on every focus loss, including to a popup or another window.
    commit();
    QLineEdit::focusOutEvent(e);
}

// --- spin edit -------------------------------------------------------------------------------

TDBSpinEdit::TDBSpinEdit(QWidget *parent) : QSpinBox(parent), m_link(std::make_unique<TFieldDataLink>())
{
    // Widens the spin range to nearly the whole int range so that setValue does not clip field
    // values on show.
    setRange(-2147483647, 2147483647);
    m_link->onShow = [this] { refresh(); };
    // m_showing keeps the setValue in refresh from writing the shown value back into the field.
    connect(this, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_showing)
            writeField(this, *m_link, [&](TField *f) { f->setAsInteger(v); });
    });
}

TDBSpinEdit::~TDBSpinEdit() = default;

void TDBSpinEdit::refresh()
{
    m_showing = true;
    TField *f = Field();
    setValue(f && !f->IsNull() ? f->getAsInteger() : 0);
    setReadOnly(!m_link->CanModify());
    m_showing = false;
}

// --- memo ------------------------------------------------------------------------------------

TDBMemo::TDBMemo(QWidget *parent) : QPlainTextEdit(parent), m_link(std::make_unique<TFieldDataLink>())
{
    m_link->onShow = [this] { refresh(); };
    // Every text change is written at once; m_showing suppresses the change caused by refresh's
    // setPlainText.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing) {
            const QString t = toPlainText();
            writeField(this, *m_link, [&](TField *f) { f->setAsString(t); });
        }
    });
}

TDBMemo::~TDBMemo() = default;

void TDBMemo::refresh()
{
    TField *f = Field();
    const QString t = f ? f->getAsString() : QString();
    // Replacing the text only when it differs keeps the cursor and undo history whenever the field
    // already matches the box.
    if (t != toPlainText()) {
        m_showing = true;
        setPlainText(t);
        m_showing = false;
    }
    setReadOnly(!m_link->CanModify());
}

// --- check box -------------------------------------------------------------------------------

TDBCheckBox::TDBCheckBox(QWidget *parent) : QCheckBox(parent), m_link(std::make_unique<TFieldDataLink>())
{
    m_link->onShow = [this] { refresh(); };
    connect(this, &QCheckBox::toggled, this, [this](bool on) {
        if (m_showing)
            return;
        const bool ok = writeField(this, *m_link, [&](TField *f) {
            if (f->DataType() == ftBoolean)
                f->setAsBoolean(on);
            else
                f->setAsString(on ? ValueChecked : ValueUnchecked);
        });
        // A refused or failed write sets the box back to the field's value, so it does not stay
        // toggled against the field; OnClick runs only after a successful write.
        if (!ok)
            refresh();
        else if (OnClick)
            OnClick(*this);
    });
}

TDBCheckBox::~TDBCheckBox() = default;

void TDBCheckBox::refresh()
{
    m_showing = true;
    TField *f = Field();
    bool on = false;
    if (f && !f->IsNull())
        on = f->DataType() == ftBoolean ? f->getAsBoolean()
                                        : f->getAsString().compare(ValueChecked, Qt::CaseInsensitive) == 0;
    setChecked(on);
    // With no bound field the box stays enabled; a bound field enables it only when it can be
    // modified.
    setEnabled(m_link->CanModify() || !Field());
    m_showing = false;
}

// --- lookup combo box ------------------------------------------------------------------------

TDBLookupComboBox::TDBLookupComboBox(QWidget *parent)
    : QComboBox(parent), m_link(std::make_unique<TFieldDataLink>()), m_listLink(std::make_unique<TFieldDataLink>())
{
    // m_link holds the field that stores the key, and m_listLink the data set whose rows fill the
    // list; each item shows ListField and carries KeyField as its data.
    setEditable(true);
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
    // Rebuilds the items from every row of the list data set, then reselects the field's key. An
    // inactive list or an unknown field name leaves the list empty.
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
    refresh();
}

int TDBLookupComboBox::findKey(const QVariant &key) const
{
    // Keys match by variant equality or by string form, so a stored 5 finds an item keyed "5"; a
    // null or invalid key finds nothing and gives -1.
    if (key.isNull() || !key.isValid())
        return -1;
    for (int i = 0; i < count(); ++i) {
        const QVariant k = itemData(i);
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
    // A key not in the list gives index -1, and the edit text is cleared so no stale typed text
    // stays.
    if (i < 0)
        setEditText(QString());
    // Only the line edit becomes read-only; a pick from the popup still goes through choose, where
    // writeField refuses the write.
    lineEdit()->setReadOnly(!m_link->CanModify());
    m_showing = false;
}

void TDBLookupComboBox::revert()
{
    refresh();
}

void TDBLookupComboBox::choose(int index, bool byUser)
{
    // Ignores signals raised during its own refresh and negative indexes; picking the key already
    // stored only reshows it.
    if (m_showing || index < 0)
        return;
    const QVariant key = itemData(index);
    if (key == KeyValue()) {
        refresh();
        return;
    }
    if (!writeField(this, *m_link, [&](TField *f) { f->setAsVariant(key); })) {
        refresh();
        return;
    }
    refresh();
    // OnChange runs only for user picks; SetKeyValue passes false.
    if (byUser)
        callHandler(OnChange, *this);
}

void TDBLookupComboBox::SetKeyValue(const QVariant &key)
{
    // A key found in the list is chosen without OnChange, and a null key clears the field; any
    // other unknown key is ignored and the field keeps its value.
    const int i = findKey(key);
    if (i >= 0)
        choose(i, false);
    else if (key.isNull() && writeField(this, *m_link, [](TField *f) { f->Clear(); }))
        refresh();
}

bool TDBLookupComboBox::commitText()
{
    // Text that already matches the shown item is left alone. Otherwise the text is looked up
    // among the items ignoring case. When it is absent, OnNotInList may add it and ask for a
    // recheck, after which the list is rebuilt and searched again. If it is still absent, the box
    // reverts to the field.
    const QString typed = currentText();
    const int shown = findKey(KeyValue());
    if (shown >= 0 && itemText(shown) == typed)
        return true;
    auto lookUp = [&] { return findText(typed, Qt::MatchFixedString); };
    int i = lookUp();
    if (i < 0) {
        bool recheck = false;
        try {
            if (OnNotInList)
                OnNotInList(*this, typed, recheck);
        } catch (const EAbort &) {
            // A failing or aborted handler counts as no recheck.
            recheck = false;
        } catch (const std::exception &e) {
            recheck = false;
            showError(this, e);
        }
        if (recheck) {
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
    // Builds a ready OnNotInList handler that ignores blank text. When ask returns true, the user
    // must answer Yes to the question built by question, or to the bare text. The text is then
    // stored as ListField of a new row appended to the list source and posted, and recheck becomes
    // true.
    return [ask = std::move(ask), question = std::move(question)](TDBLookupComboBox &box, const QString &text,
                                                                   bool &recheck) {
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
            // A failed set or post cancels the appended row before the error goes on, and recheck
            // stays false.
            list->Cancel();
            throw;
        }
        recheck = true;
    };
}

void TDBLookupComboBox::focusOutEvent(QFocusEvent *e)
{
    // The popup list takes the focus for a while; that is no leaving.
    if (e->reason() != Qt::PopupFocusReason) {
        // Commit runs before OnExit, so the handler sees the field after the typed text was
        // matched or reverted.
        commitText();
        callHandler(OnExit, *this);
    }
    QComboBox::focusOutEvent(e);
}

void TDBLookupComboBox::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        // Escape drops the typed text and shows the field's value, and it is accepted so the base
        // combo box does not handle it too.
        revert();
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

// --- date edit -------------------------------------------------------------------------------

QString TDBDateEdit::fourDigitYears(QString format)
{
    // Widens every run of y to four, so "d.M.yy" becomes "d.M.yyyy" and dates always show
    // four-digit years.
    static const QRegularExpression years(QStringLiteral("y+"));
    format.replace(years, QStringLiteral("yyyy"));
    return format;
}

QDate TDBDateEdit::parse(const QString &text, const QString &format, bool *ok)
{
    // Text with no digits, such as an empty box or a bare mask, is a valid empty date, which
    // commit turns into clearing the field.
    QString digits = text;
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    if (digits.isEmpty()) {
        *ok = true;
        return QDate();
    }
    QDate d = QDate::fromString(text.trimmed(), format);
    if (!d.isValid()) {
        // Day and month without leading zeros.
        QString loose = format;
        // A single-digit day such as 5 fails "dd" but reads under the loosened "d".
        loose.replace(QStringLiteral("dd"), QStringLiteral("d")).replace(QStringLiteral("MM"), QStringLiteral("M"));
        d = QDate::fromString(text.trimmed(), loose);
    }
    *ok = d.isValid();
    return d;
}

TDBDateEdit::TDBDateEdit(QWidget *parent) : QWidget(parent), m_link(std::make_unique<TFieldDataLink>())
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(1);
    m_edit = new QLineEdit(this);
    m_button = new QToolButton(this);
    m_button->setText(QStringLiteral("…"));
    m_button->setFocusPolicy(Qt::NoFocus);
    lay->addWidget(m_edit, 1);
    lay->addWidget(m_button);
    // The line edit takes focus for the whole widget and the button takes none, so clicking it
    // does not end editing.
    setFocusProxy(m_edit);
    // The locale's short date format is the default, widened to four-digit years by SetDateFormat.
    SetDateFormat(QLocale().dateFormat(QLocale::ShortFormat));
    m_link->onShow = [this] { refresh(); };
    m_link->onUpdate = [this] { commit(); };
    connect(m_edit, &QLineEdit::editingFinished, this, [this] { commit(); });
    connect(m_button, &QToolButton::clicked, this, &TDBDateEdit::showCalendar);
}

TDBDateEdit::~TDBDateEdit() = default;

void TDBDateEdit::SetDateFormat(const QString &format)
{
    m_format = fourDigitYears(format);
    // Numeric formats get a mask; others are typed freely.
    static const QRegularExpression numeric(QStringLiteral("^[dMy]+[^dMy]+[dMy]+[^dMy]+[dMy]+$"));
    // A numeric format of three fields with separators, e.g. "dd.MM.yyyy", becomes the mask
    // "99.99.9999;_". When a field is a single d or M, letters remain after the replacements, so
    // the mask stays empty and the text is typed freely.
    if (numeric.match(m_format).hasMatch()) {
        QString mask;
        QString f = m_format;
        f.replace(QStringLiteral("dd"), QStringLiteral("99")).replace(QStringLiteral("MM"), QStringLiteral("99"));
        f.replace(QStringLiteral("yyyy"), QStringLiteral("9999"));
        if (!f.contains(u'd') && !f.contains(u'M') && !f.contains(u'y'))
            mask = f + QStringLiteral(";_");
        m_edit->setInputMask(mask);
    } else {
        m_edit->setInputMask(QString());
    }
    refresh();
}

void TDBDateEdit::refresh()
{
    TField *f = Field();
    const QDate d = f && !f->IsNull() ? f->getAsDate() : QDate();
    m_edit->setText(d.isValid() ? d.toString(m_format) : QString());
    const bool editable = m_link->CanModify();
    m_edit->setReadOnly(!editable);
    m_button->setEnabled(editable);
}

QDate TDBDateEdit::Date() const
{
    TField *f = Field();
    return f && !f->IsNull() ? f->getAsDate() : QDate();
}

QString TDBDateEdit::Text() const
{
    return m_edit->text();
}

void TDBDateEdit::SetText(const QString &text)
{
    m_edit->setText(text);
}

void TDBDateEdit::SetDate(const QDate &date)
{
    m_edit->setText(date.isValid() ? date.toString(m_format) : QString());
    // Shows the date in the format and commits it at once, as a calendar click does.
    commit();
}

bool TDBDateEdit::commit()
{
    TField *f = Field();
    if (!f)
        return false;
    bool ok = false;
    // Unreadable text shows an error and the field's value again. An unchanged date writes
    // nothing, and an empty box clears the field. OnChange follows only a successful write.
    const QDate d = parse(m_edit->text(), m_format, &ok);
    if (!ok) {
        platform::ui().error(this, widgetText(QStringLiteral("InvalidDate"), QStringLiteral("\"%1\" is not a valid date."))
                                       .arg(m_edit->text()));
        refresh();
        return false;
    }
    const QDate old = Date();
    if (d == old)
        return true;
    const bool written = writeField(this, *m_link, [&](TField *fld) {
        if (d.isValid())
            fld->setAsDate(d);
        else
            fld->Clear();
    });
    refresh();
    if (written && OnChange)
        OnChange(*this);
    return written;
}

void TDBDateEdit::showCalendar()
{
    // The calendar is a popup child that deletes itself on close. It opens just below the widget
    // on the field's date, or today, and a click closes it and writes the date.
    auto *cal = new QCalendarWidget(this);
    cal->setWindowFlags(Qt::Popup);
    cal->setAttribute(Qt::WA_DeleteOnClose);
    const QDate d = Date();
    cal->setSelectedDate(d.isValid() ? d : QDate::currentDate());
    connect(cal, &QCalendarWidget::clicked, this, [this, cal](const QDate &date) {
        cal->close();
        SetDate(date);
    });
    cal->move(mapToGlobal(QPoint(0, height())));
    cal->show();
}

// --- label, rich view ------------------------------------------------------------------------

TDBText::TDBText(QWidget *parent) : QLabel(parent), m_link(std::make_unique<TFieldDataLink>())
{
    m_link->onShow = [this] { refresh(); };
}

TDBText::~TDBText() = default;

void TDBText::refresh()
{
    TField *f = Field();
    setText(f ? f->DisplayText() : QString());
}

TDBRichView::TDBRichView(QWidget *parent) : QTextBrowser(parent), m_link(std::make_unique<TFieldDataLink>())
{
    setReadOnly(true);
    // Links are not followed on click, so the view keeps showing the field's content.
    setOpenLinks(false);
    m_link->onShow = [this] { refresh(); };
}

TDBRichView::~TDBRichView() = default;

void TDBRichView::refresh()
{
    TField *f = Field();
    // The field's string is handed to loadMemo to fill the document; a missing field passes an
    // empty string.
    platform::rtf::loadMemo(document(), f ? f->getAsString() : QString());
}

// --- navigator -------------------------------------------------------------------------------

namespace {
// One navigator button: the text id for its tool tip, the fallback hint, a standard icon, and a
// text used when the icon is SP_CustomBase.
struct NavButton {
    const char *id;
    const char *hint;
    QStyle::StandardPixmap icon;
    const char *text;
};
// Row i becomes the button that sends TNavigateBtn(i) and whose enable flag is en[i] in
// updateButtons, so this order, that enum and that array must agree.
const NavButton kNav[] = {
    {"NavFirst", "First record", QStyle::SP_MediaSkipBackward, ""},
    {"NavPrior", "Prior record", QStyle::SP_MediaSeekBackward, ""},
    {"NavNext", "Next record", QStyle::SP_MediaSeekForward, ""},
    {"NavLast", "Last record", QStyle::SP_MediaSkipForward, ""},
    {"NavInsert", "Insert record", QStyle::SP_CustomBase, "+"},
    {"NavDelete", "Delete record", QStyle::SP_CustomBase, "\u2212"},
    {"NavEdit", "Edit record", QStyle::SP_CustomBase, "\u270E"},
    {"NavPost", "Post edit", QStyle::SP_DialogApplyButton, ""},
    {"NavCancel", "Cancel edit", QStyle::SP_DialogCancelButton, ""},
    {"NavRefresh", "Refresh data", QStyle::SP_BrowserReload, ""},
};
} // namespace

TDBNavigator::TDBNavigator(QWidget *parent) : QWidget(parent), m_link(std::make_unique<TFieldDataLink>())
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    // Ten buttons, one per row of kNav; ButtonEnabled and SetVisibleButtons index them by the enum
    // value.
    for (int i = 0; i < 10; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(kNav[i].id));
        if (kNav[i].icon != QStyle::SP_CustomBase)
            b->setIcon(style()->standardIcon(kNav[i].icon));
        else
            b->setText(QString::fromUtf8(kNav[i].text));
        b->setToolTip(widgetText(QString::fromLatin1(kNav[i].id), QString::fromLatin1(kNav[i].hint)));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, [this, i] { BtnClick(TNavigateBtn(i)); });
        lay->addWidget(b);
        m_buttons << b;
    }
    lay->addStretch();
    m_link->onShow = [this] { updateButtons(); };
    // Buttons are re-enabled both when the record is shown and when the data set's state changes,
    // such as on entering edit.
    m_link->onState = [this] { updateButtons(); };
    updateButtons();
}

TDBNavigator::~TDBNavigator() = default;

void TDBNavigator::SetDataSource(TDataSource *s)
{
    m_link->SetDataSource(s);
    updateButtons();
}

void TDBNavigator::SetVisibleButtons(const QList<TNavigateBtn> &buttons)
{
    // A button not named in the list is hidden; an empty list hides them all.
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setVisible(buttons.contains(TNavigateBtn(i)));
}

void TDBNavigator::SetHints(const QStringList &hints)
{
    // Hints are matched by position; a blank hint keeps the button's current tool tip, and extra
    // hints are ignored.
    for (int i = 0; i < hints.size() && i < m_buttons.size(); ++i)
        if (!hints[i].trimmed().isEmpty())
            m_buttons[i]->setToolTip(hints[i].trimmed());
}

QStringList TDBNavigator::Hints() const
{
    QStringList out;
    for (auto *b : m_buttons)
        out << b->toolTip();
    return out;
}

bool TDBNavigator::ButtonEnabled(TNavigateBtn b) const
{
    return m_buttons[int(b)]->isEnabled();
}

void TDBNavigator::updateButtons()
{
    TDataSet *ds = m_link->DataSet();
    const bool active = ds && ds->Active();
    const bool editing = active && (ds->State() == dsEdit || ds->State() == dsInsert);
    const bool canModify = active && ds->CanModify();
    const bool empty = !active || ds->IsEmpty();
    // bof and eof also use the record number: on record 1 of 5, First and Prior are off. With no
    // active data set, every move is off.
    const bool bof = !active || ds->Bof() || ds->RecNo() <= 1;
    const bool eof = !active || ds->Eof() || ds->RecNo() >= ds->RecordCount();
    // While editing, only Post and Cancel are on. Delete and Edit also need a non-empty,
    // modifiable set, and Insert needs a modifiable one.
    const bool en[10] = {!bof && !editing, !bof && !editing, !eof && !editing, !eof && !editing,
                         canModify && !editing, canModify && !empty && !editing, canModify && !empty && !editing,
                         editing, editing, active && !editing};
    for (int i = 0; i < 10; ++i)
        m_buttons[i]->setEnabled(en[i]);
}

void TDBNavigator::BtnClick(TNavigateBtn button)
{
    TDataSet *ds = m_link->DataSet();
    if (!ds || !ds->Active())
        return;
    try {
        switch (button) {
        case nbFirst: ds->First(); break;
        case nbPrior: ds->Prior(); break;
        case nbNext: ds->Next(); break;
        case nbLast: ds->Last(); break;
        case nbInsert: ds->Insert(); break;
        case nbDelete:
            // With ConfirmDelete, a No answer returns before the delete and also skips
            // updateButtons and OnClick.
            if (ConfirmDelete && !platform::ui().confirm(this, widgetText(QStringLiteral("NavDeleteQ"),
                                                                          QStringLiteral("Delete record?"))))
                return;
            ds->Delete();
            break;
        case nbEdit: ds->Edit(); break;
        case nbPost: ds->Post(); break;
        case nbCancel: ds->Cancel(); break;
        case nbRefresh: ds->Refresh(); break;
        }
        // Buttons are updated right after the action, then OnClick runs; an error from either is
        // shown, and an abort is silent.
        updateButtons();
        if (OnClick)
            OnClick(*this, button);
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        showError(this, e);
    }
}

// --- check list ------------------------------------------------------------------------------

TCheckList::TCheckList(QWidget *parent) : QListWidget(parent)
{
    // row(item) gives the changed item's index; the handler runs for user check toggles and for
    // any unblocked item change, such as a text edit.
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (OnClickCheck)
            OnClickCheck(*this, row(item));
    });
}

void TCheckList::SetItems(const QStringList &items)
{
    const QSignalBlocker block(this);
    clear();
    for (const QString &s : items) {
        auto *it = new QListWidgetItem(s, this);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
}

QStringList TCheckList::Items() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << item(i)->text();
    return out;
}

bool TCheckList::Checked(int index) const
{
    auto *it = item(index);
    return it && it->checkState() == Qt::Checked;
}

void TCheckList::SetChecked(int index, bool checked)
{
    if (auto *it = item(index)) {
        // The blocker keeps a change made by code from reaching OnClickCheck.
        const QSignalBlocker block(this);
        it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

QList<int> TCheckList::CheckedIndexes() const
{
    QList<int> out;
    // Indexes come out ascending; an empty list gives an empty result.
    for (int i = 0; i < count(); ++i)
        if (Checked(i))
            out << i;
    return out;
}

} // namespace platform::widgets
