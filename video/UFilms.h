#pragma once
// The film editor: the film's own fields, its genres, companies and people and, for a film on a
// cassette, the recording data of that copy, with the digital data read from an AVI header.
#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace kit {
class TEditedRecord;
class TLanguage;
class TSTreeView;
} // namespace kit
namespace platform::widgets {
class TCheckList;
class TDBCheckBox;
class TDBComboBox;
class TDBEdit;
class TDBGrid;
class TDBMemo;
} // namespace platform::widgets

namespace reel {

class TEdFilmForm : public QDialog {
    Q_OBJECT
public:
    explicit TEdFilmForm(QWidget *owner = nullptr);
    ~TEdFilmForm() override;

    kit::TLanguage *Language = nullptr;
    platform::widgets::TDBEdit *DBEdit1 = nullptr, *DBEdit2 = nullptr, *DBEdit3 = nullptr, *eFilmLength = nullptr,
                               *eLabPos = nullptr;
    QLabel *lblLabPos = nullptr, *lblSpeed = nullptr;
    kit::TSTreeView *TreeView1 = nullptr;
    QPushButton *cmdChange = nullptr, *cmdSave = nullptr;
    platform::widgets::TDBGrid *DBGridEh1 = nullptr;
    platform::widgets::TCheckList *lstGenre = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr;
    platform::widgets::TDBComboBox *cmbTrans = nullptr, *cmbSystem = nullptr, *cmbSound = nullptr, *cmbSpeed = nullptr,
                                   *dbcbCodec = nullptr;
    platform::widgets::TDBEdit *DBEditEh1 = nullptr, *DBEditEh2 = nullptr, *DBEditEh3 = nullptr;
    QToolButton *btnFileName = nullptr;
    platform::widgets::TDBCheckBox *DBCheckBoxEh1 = nullptr, *DBCheckBoxEh2 = nullptr;
    platform::widgets::TDBMemo *DBMemo1 = nullptr;

    // The genre of each item of lstGenre.
    QList<qint64> GenreIDs;

    void LoadPeopleTree();
    void cmdSaveClick();
    void cmdChangeClick();
    void DBEditEh3EditButtons0Click();
    // Fills the digital boxes from an AVI file's header; a file that is not one is reported and
    // changes nothing.
    void ReadAviInfo(const QString &path);
    // Writes the genre marks (also when the window closes).
    void StoreGenres();

    QString Msg(const QString &id) const;

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void build();
    void applyTypeFlags();
    void finish();
    bool copyIsThisFilm() const;
    template <class F> void guarded(F &&f);
    bool m_saved = false;
    bool m_closed = false;
    kit::TEditedRecord *m_record = nullptr;
};

} // namespace reel
