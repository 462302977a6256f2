#pragma once
// Merging one author into another: every link of the first moves to the second and the second's
// fields are filled from the first's, all in one transaction; the first author's row stays.
#include <QDialog>
#include <QtGlobal>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace kit {
class TLanguage;
}

namespace platform::db {
class TSession;
}

namespace leaf {

// Throws EDatabaseError when a statement fails (nothing is changed then) and
// std::invalid_argument when from and to are the same author or either is not chosen (0).
// Links that would come out twice (the same book or work already linked to both) are dropped
// first, keeping the main-author mark; then the rest move: book and work links, photos and web
// links. The works' own AuthorID column is left as it is. With emptyOnly only the target's empty
// fields are filled.
void MergeAuthors(platform::db::TSession &session, qint64 from, qint64 to, bool emptyOnly);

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
