#pragma once
// The search window: looks for a text in the names of the files and folders of the stored trees
// of every disk the main window lists, and lists each hit with its date, size, disk and path.
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTreeWidget;

namespace kit {
class TLanguage;
}

namespace drive {

struct TFileUnit;

class TfrmFind : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFind(QWidget *owner = nullptr);
    ~TfrmFind() override;

    kit::TLanguage *Language = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *FindStr = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;
    QCheckBox *chkCase = nullptr, *chkWholeWord = nullptr, *chkName = nullptr, *chkDescr = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QTreeWidget *ListView1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;

    bool Searching() const { return m_searching; }
    bool StopFlag = true;

    // Runs a search over the listed disks.
    void Button1Click();
    // Stop while searching; otherwise closes the window.
    void Button2Click();

    QString Msg(const QString &id) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void addRow(const TFileUnit &node, bool root, const QString &diskName);
    void finish();
    bool m_searching = false;
    bool m_closeAfter = false;
};

} // namespace drive
