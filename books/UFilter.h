#pragma once
// The modeless filter window of the books list.
#include "books/BooksLogic.h"
#include "kit/FilterForm.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kit {
class TLanguage;
class TMX_FormCaption;
} // namespace kit
namespace trees {
class TLookUpTreeView;
}

namespace leaf {

class TfrmFilterB : public QWidget {
    Q_OBJECT
public:
    explicit TfrmFilterB(QWidget *owner);
    ~TfrmFilterB() override;

    kit::TLanguage *Language = nullptr;
    kit::TMX_FormCaption *FormCaption1 = nullptr;
    QComboBox *cmbAuthors = nullptr, *cmbSeries = nullptr, *cmbLSeries = nullptr, *cmbTrans = nullptr,
              *cmbPublish = nullptr, *cmbState = nullptr, *cmbPlace = nullptr,
              *cmbMoreParam = nullptr, *cmbMoreValue = nullptr, *cmbRating = nullptr;
    trees::TLookUpTreeView *cmbGenre = nullptr; // the genre tree
    QLineEdit *ePlace = nullptr, *Edit1 = nullptr;
    QCheckBox *chkAuthor = nullptr, *chkSeries = nullptr, *chkLSeries = nullptr, *chkTrans = nullptr,
              *chkPublish = nullptr, *chkGenre = nullptr, *chkState = nullptr, *chkPlace = nullptr, *chkMore = nullptr,
              *chkRating = nullptr, *chkName = nullptr;
    QPushButton *cmdFind = nullptr, *cmdCancel = nullptr, *cmdRestore = nullptr;

    // "name=id" per parameter, and the values offered for each.
    kit::TParamLists Params;
    // The id list of the genre chosen last (set when the genre list closes on a choice).
    QString GenreIds;
    // The genre rows as the list holds them (for the id lists).
    QList<TGenreNode> Genres;

    void cmdFindClick();
    void cmdRestoreClick();
    void cmbAuthorsExit(QComboBox *box);
    void cmbPlaceClick();
    void cmbMoreParamClick();
    void cmbGenreCloseUp();
    // A key of the window as the form sees it before its controls; true when handled.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);
    // The letter tabs' author text.
    void ShowAuthor(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void fillLists();
    void showRecord();
    template <class F> void guarded(F &&f);
};

} // namespace leaf
