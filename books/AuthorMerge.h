#pragma once
// The dialog that merges one author into another (the merge itself: MergeAuthors of SprLogic).
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace kit {
class TLanguage;
}

namespace leaf {

// The merge dialog: the author to move, the author to receive, "empty fields only"; Run merges
// and closes with Accepted, a failure is reported and the dialog stays open.
class TfrmAuthorMerge : public QDialog {
public:
    explicit TfrmAuthorMerge(QWidget *owner);
    kit::TLanguage *Language = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr;
    QComboBox *cbAuthorFrom = nullptr, *cbAuthorTo = nullptr;
    QCheckBox *chkEmptyOnly = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;
    void Button1Click();
};

} // namespace leaf
