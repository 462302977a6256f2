#pragma once
// The search window: looks for a text in the names of the files and folders of the stored trees
// of every disk the main window lists, and lists each hit with its date, size, disk and path.
#include <QDialog>
#include <QList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace kit {
class TLanguage;
}

namespace drive {

struct TFileUnit;
struct TSearchHit;

// The search window lists at most this many hits and says how many more it found: a list
// longer than this is not read by anyone, and each row costs memory and time.
inline constexpr int kMaxListedHits = 10000;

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
    // Hits of the last search, listed or not.
    qint64 Found() const { return m_found; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void addRow(const TSearchHit &hit);
    // Which disk of a set of count: "2 of 3", or the number alone.
    QString memberText(int member, int count) const;
    void listRows();
    void showFound();
    void finish();
    void showLoadErrors();
    qint64 m_found = 0;
    // Trees that could not be read, one line each, told together when the search ends.
    QStringList m_loadErrors;
    // Rows made since the list was last shown: added together, each costs the list far less.
    QList<QTreeWidgetItem *> m_newRows;
    QString m_kbText, m_memberOfText; // looked up once per search
    bool m_searching = false;
    bool m_closeAfter = false;
};

} // namespace drive
