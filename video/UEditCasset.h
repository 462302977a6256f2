#pragma once
// The cassette editor: the cassette's own fields, the films on it, where it is kept, its extra
// parameters, its cover picture and its note. It edits the data module's rows in place; the
// cassette row is posted when the window closes.
#include "kit/controls/EditorDialog.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace kit {
class TLanguage;
class TPictureBox;
class TfrmPreview;
} // namespace kit
namespace platform::widgets {
class TDBEdit;
class TDBGrid;
class TDBLookupComboBox;
} // namespace platform::widgets

namespace reel {

class TEdCassetForm : public kit::TEditorDialog {
    Q_OBJECT
public:
    explicit TEdCassetForm(QWidget *owner = nullptr);
    ~TEdCassetForm() override;

    kit::TLanguage *Language = nullptr;
    platform::widgets::TDBEdit *bName = nullptr, *DBEdit1 = nullptr, *bYear = nullptr;
    platform::widgets::TDBLookupComboBox *cmbDPublish = nullptr, *cmdState = nullptr, *DBLookupComboBox1 = nullptr,
                                         *cmbSerie = nullptr;
    QGroupBox *grpImage = nullptr;
    kit::TPictureBox *Cover = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr;
    platform::widgets::TDBGrid *DBContent = nullptr, *DBPLace = nullptr, *grdMoreInfo = nullptr;
    QPushButton *cmdAdd = nullptr, *cmdEdit = nullptr, *cmdDelete = nullptr, *cmdNote = nullptr, *cmdSpr = nullptr,
                *cmdPrint = nullptr, *cmdExit = nullptr;
    QPointer<kit::TfrmPreview> Preview;

    // The ID of every parameter, as text, and the offered values of each.
    QStringList ParamIDs;
    QList<QStringList> ParamValueLists;

    void Init();
    void DBEdit1Exit();
    void cmdStateClick();
    void cmdAddClick();
    void cmdEditClick();
    void cmdDeleteClick();
    void cmdNoteClick();
    void cmdSprClick();
    void cmdPrintClick();
    void grdMoreInfoPickList();

    QString Msg(const QString &id) const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void rowsDeleted();
    void showEvent(QShowEvent *e) override;

private:
    void build();
    bool finishEditing() override; // false: a row could not be posted, the window stays
    template <class F> void guarded(F &&f);
    bool m_closed = false;
    QString m_caption; // the window's own caption, for a cassette without a name
};

// Opens the cassette editor modally on the data module's current cassette.
void EditCassette(QWidget *owner);

} // namespace reel
