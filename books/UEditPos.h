#pragma once
// The work editor: one work with its titles, type, year, literary series and part, language,
// authors, translators, awards and note, its pages in the book it was opened from, and the
// books that contain it.
#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kit {
class TLanguage;
class TMX_FormCaption;
} // namespace kit
namespace platform::db {
class TQuery;
class TDataSource;
} // namespace platform::db
namespace platform::widgets {
class TDBGrid;
class TDBEdit;
class TDBMemo;
class TDBSpinEdit;
class TDBLookupComboBox;
} // namespace platform::widgets

namespace leaf {

class TEdPosForm : public QDialog {
    Q_OBJECT
public:
    // Opens the work workId; FromLists tells whether there is a book around it.
    explicit TEdPosForm(int workId, QWidget *owner = nullptr);
    ~TEdPosForm() override;

    kit::TLanguage *Language = nullptr;
    kit::TMX_FormCaption *FormCaption1 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr;
    platform::widgets::TDBEdit *eName = nullptr, *eOrigin = nullptr, *eYear = nullptr;
    platform::widgets::TDBLookupComboBox *cmbLSeries = nullptr, *cmbType = nullptr, *cmbLanguage = nullptr;
    QPushButton *cmdXSerie = nullptr;
    platform::widgets::TDBSpinEdit *ePart = nullptr;
    QLabel *lblPart = nullptr, *lblPages = nullptr, *lblTo = nullptr;
    platform::widgets::TDBGrid *grdAuthors = nullptr, *grdTrans = nullptr, *grdAwards = nullptr, *grdBooks = nullptr;
    QPushButton *cmdAuthors = nullptr, *cmdTrans = nullptr;
    QLineEdit *ePosStart = nullptr, *ePosEnd = nullptr;
    platform::widgets::TDBMemo *mNote = nullptr;
    QPushButton *cmdSave = nullptr, *cmdExit = nullptr;
    platform::db::TQuery *qBooks = nullptr;
    platform::db::TDataSource *dsBooks = nullptr;

    // Positions on the work and shows its pages in the book (again with another work when the
    // adder chose one).
    void LoadWork();
    void LoadWork(int workId);
    // The part edit, "X" and the label follow whether a literary series is chosen.
    void UpdateSeriesControls();
    // The series' volume count after a part number was typed (errors are ignored).
    void ePartExit();
    void cmdXSerieClick();
    void cmdAuthorsClick();
    void cmdTransClick();
    void cmdSaveClick();
    void cmdExitClick();
    qint64 SavedAuthorID() const { return m_savedAuthorID; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void leave();
    void restore();
    template <class F> void guarded(F &&f);
    bool m_keptAuthorsPage = false;
    qint64 m_savedAuthorID = 0;
    bool m_restored = false;
    int m_workId = 0;
};

} // namespace leaf
