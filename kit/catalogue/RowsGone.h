#pragma once
// Rows deleted in one window of a catalogue and still shown in another: the reference-list
// window says after each delete that rows went (TDeleteNotice::Announce); the main window
// reopens its list (FollowDeletes), and an open editor looks whether its record is still stored
// and, when it is not, drops its changes, says so and closes (TEditedRecord), so that it never
// writes a row that no longer exists.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

class QDialog;
class QWidget;

namespace platform::db {
class TDataSet;
class TSession;
} // namespace platform::db

namespace kit {

class TDeleteNotice : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void Announce() { emit Deleted(); }
signals:
    void Deleted();
};

// Runs reopen() after every notice, with window alive. While a modal dialog is open (an editor,
// which may have opened the lists itself) the list is left alone until the last one closed.
void FollowDeletes(TDeleteNotice &notice, QWidget *window, std::function<void()> reopen);

// Reopens a dataset that shows rows of other tables (a detail page), keeping its current row
// where it is still there; nothing when it is closed.
void ReopenKeeping(platform::db::TDataSet &ds, const QString &keyField);

// The stored record an editor works on: the row of table whose keyField is key().
class TEditedRecord : public QObject {
    Q_OBJECT
public:
    struct Setup {
        platform::db::TSession *session = nullptr;
        QString table, keyField;
        std::function<QVariant()> key; // read when the record is made and at Rekey()
        // The datasets whose unsaved changes are dropped when the record went.
        QList<platform::db::TDataSet *> edited;
        QString goneText; // what the user is told
    };
    // Follows notice (may be null); the editor closes when the record went.
    TEditedRecord(QDialog *editor, TDeleteNotice *notice, Setup setup);
    ~TEditedRecord() override;

    // True once the record was found gone: the editor's closing code then saves nothing.
    bool Gone() const { return m_gone; }
    // The editor moved to another record: the key is read again (a null key is not taken).
    void Rekey();
    // Looks again; when the record went: the changes are dropped, the user is told and the
    // editor closes. True then (also when it was found gone before).
    bool CheckGone();
    // The dataset refuses to write while the record is gone: on an empty detail table a typed
    // letter would otherwise insert a new row for the deleted record. With keyField, it also
    // refuses to edit a row other than the record's (a dataset that could not find the record
    // stays on another row). The dataset's own handlers run after the check and come back when
    // the editor goes.
    void GuardWrites(platform::db::TDataSet &ds, const QString &keyField = QString());

private:
    bool stored() const;
    void noticed();
    QPointer<QDialog> m_editor;
    Setup m_setup;
    QVariant m_key;
    bool m_gone = false;
    bool m_waiting = false;
    struct Guard;
    QList<Guard *> m_guards;
};

} // namespace kit
