#pragma once
// The disc editor: the disc's own fields, its tracks by side, extra parameters, storage places,
// cover picture and note. It edits the data module's rows in place; pending rows are posted when
// the window closes and the disc list is put back on the same disc.
#include <QDialog>
#include <QList>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace kit {
class TLanguage;
class TPictureBox;
} // namespace kit
namespace platform::db {
class TDataSource;
}
namespace platform::widgets {
class TDBDateEdit;
class TDBEdit;
class TDBGrid;
class TDBLookupComboBox;
} // namespace platform::widgets

namespace disc {

class TEdCDForm : public QDialog {
    Q_OBJECT
public:
    // Edits the disc the data module's CD table stands on; the track list follows it while the
    // window is open.
    explicit TEdCDForm(QWidget *owner = nullptr);
    ~TEdCDForm() override;

    kit::TLanguage *Language = nullptr;
    platform::widgets::TDBEdit *bName = nullptr, *DBEdit1 = nullptr, *bYear = nullptr, *bTime = nullptr, *bCDDB = nullptr,
                               *ePatternSide1 = nullptr, *ePatternSide2 = nullptr;
    platform::widgets::TDBLookupComboBox *cmbDPublish = nullptr, *cmdState = nullptr, *DBLookupComboBox1 = nullptr,
                                         *DBLookupComboBox2 = nullptr, *DBLookupComboboxEh1 = nullptr;
    platform::widgets::TDBDateEdit *DateRecord = nullptr, *DateOut = nullptr;
    QGroupBox *grpImage = nullptr, *grpRecord = nullptr;
    kit::TPictureBox *Cover = nullptr;
    QLabel *lblTracks = nullptr, *lblCntTracks = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr;
    platform::widgets::TDBGrid *DBContent = nullptr, *grdMoreInfo = nullptr, *DBPlace = nullptr;
    QComboBox *cmbSideView = nullptr;
    QPushButton *cmdScanCD = nullptr, *cmdSpr = nullptr, *cmdNote = nullptr, *cmdAdd = nullptr, *cmdEdit = nullptr,
                *cmdDelete = nullptr, *cmdExit = nullptr;

    // The id of every parameter, as text, and the values offered for each.
    QStringList ParamIDs;
    QList<QStringList> ParamValueLists;

    // Parameter lists and the place grid's pick lists.
    void Init();
    void cmbSideViewChange();
    void cmdStateClick();
    void cmdAddClick();
    void cmdEditClick();
    void cmdDeleteClick();
    void cmdScanCDClick();
    void cmdSprClick();
    void cmdNoteClick();
    // The value column offers the values of the current row's parameter.
    void grdMoreInfoPickList();
    void RefreshTrackCount();

    QString Msg(const QString &id) const;

protected:
    void done(int r) override;
    void showEvent(QShowEvent *e) override;

private:
    void build();
    QPushButton *sheetButton(const char *name, const char *text, QWidget *parent, void (TEdCDForm::*handler)());
    platform::widgets::TDBLookupComboBox *discLookup(const char *name, const char *field, platform::db::TDataSource *list,
                                                     const char *key);
    void buildCardFields(QHBoxLayout *top);
    void buildCoverBox(QHBoxLayout *top);
    void buildTracksPage();
    void buildMorePage();
    void buildBottomRow(QVBoxLayout *root);
    bool finish();
    void showCaption();
    bool m_closed = false;
    QString m_caption; // the window's own caption, for a disc without a name
};

// Opens the disc editor modally on the data module's current disc.
void EditDisc(QWidget *owner);

} // namespace disc
