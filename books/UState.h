#pragma once
// The lending dialog: the state and due date of the current book or of every selected book,
// and the lending history they leave. The opener hands the selected rows of the list over and
// reopens the list when told the lending is saved.
#include "kit/lending/LendingForm.h"
#include "platform/db/DataSetTypes.h"

#include <QDate>
#include <QDialog>

class QLabel;
class QPushButton;

namespace kit {
class TLanguage;
class TMX_FormCaption;
} // namespace kit
namespace platform::db {
class TSession;
}
namespace platform::widgets {
class TDBDateEdit;
class TDBLookupComboBox;
} // namespace platform::widgets

namespace leaf {

class TStateForm : public QDialog, public kit::TLendingControls {
    Q_OBJECT
public:
    // selected: the list's selected rows (none: the current book alone).
    explicit TStateForm(QWidget *owner, const QList<platform::db::TBookmark> &selected = {});
    ~TStateForm() override;

    kit::TLanguage *Language = nullptr;
    kit::TMX_FormCaption *FormCaption1 = nullptr;

    // Kept while the dialog is open.
    qint64 BookID = 0;
    int OldState = 0, NewState = 0;
    QDate OldDate, NewDate;

    void DBLookupComboBox1Click();
    void cmdXStateClick();
    // Saves and closes; errors are shown and the dialog stays open.
    void cmdOkClick();
    void cmdCancelClick();
    void WriteHistory();

signals:
    // Written and committed: the list shows the books anew (the dialog then puts it back on the
    // last book it changed).
    void Saved();

protected:
    void reject() override;

private:
    void build();
    void save();
    QList<platform::db::TBookmark> m_selected;
};

} // namespace leaf
