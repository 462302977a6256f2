#pragma once
// Data-aware editors: each shows one field of its data source's current record and writes what
// the user enters into that field, putting the dataset into edit state first.
#include "platform/db/DataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextBrowser>
#include <QWidget>

#include <functional>
#include <memory>

class QToolButton;

namespace platform::widgets {

// The link of one control to one field. The control gives it two callbacks: show the field's
// value, and (optionally) react to the dataset's state.
class TFieldDataLink : public platform::db::TDataLink {
public:
    std::function<void()> onShow;    // record moved or changed, dataset opened or closed
    std::function<void()> onState;   // edit state changed
    std::function<void()> onUpdate;  // a post is coming: write typed text that is not written yet

    QString FieldName;
    platform::db::TField *Field() const; // nullptr when the dataset is closed or lacks the field
    bool CanModify() const;
    // Puts the dataset into edit state when it browses; false when it cannot be edited.
    bool Edit();
    bool writing = false; // the control is writing: its own change needs no redisplay

protected:
    void ActiveChanged() override { show(); }
    void DataSetChanged() override { show(); }
    void DataSetScrolled(int) override { show(); }
    void RecordChanged(platform::db::TField *field) override;
    void EditingChanged() override { if (onState) onState(); }
    void StateChanged() override { if (onState) onState(); }
    void LayoutChanged() override { show(); }
    void UpdateData() override
    {
        if (onUpdate)
            onUpdate();
    }

private:
    void show()
    {
        if (!writing && onShow)
            onShow();
    }
};

// Shared data source / data field accessors.
#define PLATFORM_DATA_FIELD_API                                                                  \
    platform::db::TDataSource *DataSource() const { return m_link->DataSource(); }             \
    void SetDataSource(platform::db::TDataSource *s) { m_link->SetDataSource(s); refresh(); }  \
    QString DataField() const { return m_link->FieldName; }                                    \
    void SetDataField(const QString &name) { m_link->FieldName = name; refresh(); }            \
    platform::db::TField *Field() const { return m_link->Field(); }

// Line edit. Text goes into the field as it is typed; InputMask uses Qt's mask syntax.
class TDBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget *parent = nullptr);
    ~TDBEdit() override;
    PLATFORM_DATA_FIELD_API
    void refresh();
    std::function<void(TDBEdit &)> OnExit;   // leaving the control
    std::function<void(TDBEdit &)> OnChange; // the user changed the text

protected:
    void focusOutEvent(QFocusEvent *e) override;

private:
    std::unique_ptr<TFieldDataLink> m_link;
};

// Number edit: empty text is null; other text must be a number (the locale's or with a dot).
class TDBNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDBNumberEdit(QWidget *parent = nullptr);
    ~TDBNumberEdit() override;
    PLATFORM_DATA_FIELD_API
    void refresh();
    int Decimals = -1; // shown decimals; -1: as the field gives them
    // Writes the text into the field; false (and the text back to the field's) when it is no number.
    bool commit();

protected:
    void focusOutEvent(QFocusEvent *e) override;

private:
    std::unique_ptr<TFieldDataLink> m_link;
};

// Whole-number spin edit.
class TDBSpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit TDBSpinEdit(QWidget *parent = nullptr);
    ~TDBSpinEdit() override;
    PLATFORM_DATA_FIELD_API
    void refresh();

private:
    std::unique_ptr<TFieldDataLink> m_link;
    bool m_showing = false;
};

// Plain memo.
class TDBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TDBMemo(QWidget *parent = nullptr);
    ~TDBMemo() override;
    PLATFORM_DATA_FIELD_API
    void refresh();

private:
    std::unique_ptr<TFieldDataLink> m_link;
    bool m_showing = false;
};

// Check box. Boolean fields take true/false; text fields take ValueChecked / ValueUnchecked.
class TDBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TDBCheckBox(QWidget *parent = nullptr);
    ~TDBCheckBox() override;
    PLATFORM_DATA_FIELD_API
    void refresh();
    QString ValueChecked = QStringLiteral("True");
    QString ValueUnchecked = QStringLiteral("False");
    std::function<void(TDBCheckBox &)> OnClick;

private:
    std::unique_ptr<TFieldDataLink> m_link;
    bool m_showing = false;
};

// Lookup combo box: the field (DataField) holds a key of the list dataset (ListSource); the box
// shows and offers the list's ListField, in the list's order. Typed text that is not in the
// list goes to OnNotInList; a handler that sets recheck makes the box look the text up again
// (after it added a row), otherwise the typed text is dropped and the box shows the field again.
class TDBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDBLookupComboBox(QWidget *parent = nullptr);
    ~TDBLookupComboBox() override;
    PLATFORM_DATA_FIELD_API
    platform::db::TDataSource *ListSource() const;
    void SetListSource(platform::db::TDataSource *source);
    QString KeyField = QStringLiteral("ID");
    QString ListField = QStringLiteral("Name");
    void SetListFields(const QString &keyField, const QString &listField);

    // The key shown (null when none) and choosing a key by program (writes the field).
    QVariant KeyValue() const;
    void SetKeyValue(const QVariant &key);
    // Takes the typed text as the user's Enter or leaving the box does: a list entry (without
    // case) is chosen; any other text goes through OnNotInList. True when a key was chosen.
    bool commitText();
    // Drops typed text: the box shows the field's value again.
    void revert();
    void refresh();
    void refreshList();

    using NotInListHandler = std::function<void(TDBLookupComboBox &, const QString &text, bool &recheck)>;
    NotInListHandler OnNotInList;
    std::function<void(TDBLookupComboBox &)> OnChange; // a key was chosen by the user
    std::function<void(TDBLookupComboBox &)> OnExit;

    // The usual handler: an empty (blank) text is refused; when ask() says so the question
    // question(text) is put with Yes and No through the UI service and anything but Yes drops
    // the text; otherwise a row is appended to the list dataset with ListField := the text as
    // typed, posted, and the box looks it up again.
    static NotInListHandler addToList(std::function<bool()> ask, std::function<QString(const QString &)> question);

protected:
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    int findKey(const QVariant &key) const;
    void choose(int index, bool byUser);
    std::unique_ptr<TFieldDataLink> m_link;
    std::unique_ptr<TFieldDataLink> m_listLink;
    bool m_showing = false;
};

// Date edit that may stay empty (null). Years always have four digits; a text that is no date
// is refused with a message and the field's value comes back.
class TDBDateEdit : public QWidget {
    Q_OBJECT
public:
    explicit TDBDateEdit(QWidget *parent = nullptr);
    ~TDBDateEdit() override;
    PLATFORM_DATA_FIELD_API
    void refresh();

    // "dd.MM.yyyy" and the like; a two-digit year in the format is widened to four.
    QString DateFormat() const { return m_format; }
    void SetDateFormat(const QString &format);
    QDate Date() const; // null when empty
    void SetDate(const QDate &date); // writes the field (null date: empty)
    QString Text() const;
    void SetText(const QString &text); // as typed, not yet written
    bool commit(); // writes the typed text; false when it is no date (the field's value returns)
    QLineEdit *lineEdit() const { return m_edit; }
    std::function<void(TDBDateEdit &)> OnChange;

    // Parses a text in a format; empty or blank text gives a null date and ok = true.
    static QDate parse(const QString &text, const QString &format, bool *ok);
    static QString fourDigitYears(QString format);

private:
    void showCalendar();
    std::unique_ptr<TFieldDataLink> m_link;
    QLineEdit *m_edit;
    QToolButton *m_button;
    QString m_format;
};

// Read-only label with a field's display text.
class TDBText : public QLabel {
    Q_OBJECT
public:
    explicit TDBText(QWidget *parent = nullptr);
    ~TDBText() override;
    PLATFORM_DATA_FIELD_API
    void refresh();

private:
    std::unique_ptr<TFieldDataLink> m_link;
};

// Read-only rich text of a memo field holding RTF (or plain text).
class TDBRichView : public QTextBrowser {
    Q_OBJECT
public:
    explicit TDBRichView(QWidget *parent = nullptr);
    ~TDBRichView() override;
    PLATFORM_DATA_FIELD_API
    void refresh();

private:
    std::unique_ptr<TFieldDataLink> m_link;
};

// Record navigator: first, prior, next, last, insert, delete, edit, post, cancel, refresh.
class TDBNavigator : public QWidget {
    Q_OBJECT
public:
    enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
    explicit TDBNavigator(QWidget *parent = nullptr);
    ~TDBNavigator() override;
    platform::db::TDataSource *DataSource() const { return m_link->DataSource(); }
    void SetDataSource(platform::db::TDataSource *s);
    void SetVisibleButtons(const QList<TNavigateBtn> &buttons);
    // Hints in button order (first ... refresh); missing ones keep their defaults.
    void SetHints(const QStringList &hints);
    QStringList Hints() const;
    bool ConfirmDelete = true;
    void BtnClick(TNavigateBtn button);
    bool ButtonEnabled(TNavigateBtn button) const;
    QToolButton *button(TNavigateBtn b) const { return m_buttons.value(int(b)); }
    std::function<void(TDBNavigator &, TNavigateBtn)> OnClick; // after the button's action

private:
    void updateButtons();
    std::unique_ptr<TFieldDataLink> m_link;
    QList<QToolButton *> m_buttons;
};

// List of items with check boxes.
class TCheckList : public QListWidget {
    Q_OBJECT
public:
    explicit TCheckList(QWidget *parent = nullptr);
    void SetItems(const QStringList &items);
    QStringList Items() const;
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
    QList<int> CheckedIndexes() const;
    std::function<void(TCheckList &, int index)> OnClickCheck;
};

} // namespace platform::widgets
