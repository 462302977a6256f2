#pragma once
// The reference lists of the disk catalogue: the category tree, the states with their colours,
// the extra parameters with their offered values, and the places.
#include <QWidget>

class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTabWidget;

namespace kit {
class TLanguage;
class TRefListFrame;
} // namespace kit
namespace platform::widgets {
class TDBComboBox;
class TDBEdit;
class TDBGrid;
} // namespace platform::widgets
namespace trees {
class TDBTreeView;
}

namespace drive {

class TSprFormData : public QWidget {
    Q_OBJECT
public:
    explicit TSprFormData(QWidget *parent = nullptr);
    ~TSprFormData() override;

    kit::TRefListFrame *Frame = nullptr; // the pages, the bar, the keys
    kit::TLanguage *Language = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *tsCategory = nullptr, *tsStates = nullptr, *tsOther = nullptr;
    trees::TDBTreeView *DBTreeView1 = nullptr;
    QLabel *lblCatName = nullptr, *lblCatImage = nullptr;
    platform::widgets::TDBEdit *eCatName = nullptr;
    platform::widgets::TDBComboBox *cbCatImage = nullptr; // the image of the category, by number
    platform::widgets::TDBGrid *gStates = nullptr, *gParams = nullptr, *gValues = nullptr, *gPlaces = nullptr;
    QLabel *lblParams = nullptr, *lblValues = nullptr, *lblPlaces = nullptr, *lblCountText = nullptr,
           *lblCount = nullptr;
    QLineEdit *eName = nullptr;
    QPushButton *cmdAdd = nullptr, *cmdExit = nullptr;
    QMenu *popTree = nullptr;
    QAction *mAddSame = nullptr, *mAddChild = nullptr, *mToTop = nullptr, *mDelete = nullptr;

    void RefreshCount();
    void cmdAddClick();
    void eNameChange();
    void mAddSameClick();
    void mAddChildClick();
    void mToTopClick();
    void mDeleteClick();
    // Ctrl + digit, Ctrl + Q, Ctrl + Enter.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);

    QString Msg(const QString &id) const;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void addCategory(const QVariant &parent, const QString &name);
    QVariant currentCategory(const QString &field) const;
};

} // namespace drive
