#pragma once
// The translators of a work, chosen on a check list of every translator.
#include <QDialog>

class QPushButton;

namespace kit {
class TLanguage;
}
namespace platform::widgets {
class TCheckList;
}

namespace leaf {

// The translators of a work.
class TEdTransForm : public QDialog {
    Q_OBJECT
public:
    explicit TEdTransForm(int workId, QWidget *owner = nullptr);

    kit::TLanguage *Language = nullptr;
    platform::widgets::TCheckList *TList = nullptr;
    QPushButton *cmdSave = nullptr, *cmdCancel = nullptr;

    void cmdSaveClick();

private:
    void build();
    int m_workId;
};

} // namespace leaf
