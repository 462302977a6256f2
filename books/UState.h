#pragma once
// The lending dialog: the state and due date of the current book or of every selected book,
// and the lending history they leave.
#include "kit/lending/LendingForm.h"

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
    explicit TStateForm(QWidget *owner);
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

protected:
    void reject() override;

private:
    void build();
    void save();
};

} // namespace leaf
