#pragma once
// The people of a film: on the left the film's own people by specialty, on the right every
// specialty with everyone who has it in some film, and the people without a film. Saving
// replaces the film's person links by the left tree.
#include <QDialog>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidgetItem;

namespace kit {
class TLanguage;
class TSTreeView;
} // namespace kit

namespace reel {

// Marks a node of a people tree as what it is (TPeoplesForm::kSpecialty, kPerson, kRoot): its
// kind and its picture, the same in the film editor and in this dialog.
void SetPeopleNodeKind(QTreeWidgetItem *node, int kind);

class TPeoplesForm : public QDialog {
    Q_OBJECT
public:
    // Node kinds (Qt::UserRole + 1); the node's id is in Qt::UserRole.
    enum { kSpecialty = 0, kPerson = 1, kRoot = 2 };

    explicit TPeoplesForm(QWidget *owner = nullptr);

    kit::TLanguage *Language = nullptr;
    kit::TSTreeView *TreeView1 = nullptr, *TreeView2 = nullptr;
    QPushButton *cmdAdd = nullptr, *cmdRemove = nullptr, *cmdRemoveAll = nullptr, *cmdSave = nullptr, *cmdCancel = nullptr;
    QToolButton *cmdNew = nullptr;
    QMenu *popNew = nullptr;

    void LoadTrees();
    void cmdAddClick();
    void cmdRemoveClick();
    void cmdRemoveAllClick();
    // Replaces the film's person links in one transaction and closes.
    void cmdSaveClick();
    // The picker for a new person (people = true) or specialty; the trees are loaded again.
    void NewItem(bool people);

    static int Kind(const QTreeWidgetItem *n);
    static qint64 Id(const QTreeWidgetItem *n);

private:
    template <class F> void guarded(F &&f);
};

} // namespace reel
