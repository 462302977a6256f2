#pragma once
// The book card editor: one book with its authors, lookups, genres, works, edition data, cover,
// location, additional parameters, rating, notes and printed card.
#include "kit/controls/EditorDialog.h"

#include <QHash>

class QTreeWidgetItem;
#include <QPointer>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QSplitter;
class QVBoxLayout;
class QGroupBox;
class QTabWidget;
class QToolButton;

namespace kit {
class TEditedRecord;
class TLanguage;
class TMX_FormCaption;
class TPictureBox;
class TfrmPreview;
} // namespace kit
namespace trees {
class TSelectableTree;
}
namespace platform::db {
class TDataSource;
}
namespace platform::report {
class TReport;
}
namespace platform::widgets {
class TDBGrid;
class TDBEdit;
class TDBNumberEdit;
class TDBLookupComboBox;
class TFieldDataLink;
} // namespace platform::widgets

namespace leaf {


class TEdBookForm : public kit::TEditorDialog {
    Q_OBJECT
public:
    explicit TEdBookForm(QWidget *owner = nullptr);
    ~TEdBookForm() override;

    kit::TLanguage *Language = nullptr;
    kit::TMX_FormCaption *FormCaption1 = nullptr;
    platform::widgets::TDBGrid *DBGridEh1 = nullptr;
    QPushButton *cmdEdAuthor = nullptr;
    QCheckBox *chkMainDefault = nullptr, *chkSetClear = nullptr;
    platform::widgets::TDBEdit *bName = nullptr, *eVolume = nullptr, *bYear = nullptr, *eISBN = nullptr, *eBBK = nullptr;
    platform::widgets::TDBLookupComboBox *cmbSeries = nullptr, *DBLookupComboboxEh7 = nullptr, *cmbPublish = nullptr,
                                         *cmbState = nullptr;
    QPushButton *cmdXSerie = nullptr, *cmdXPublish = nullptr, *cmdXState = nullptr;
    platform::widgets::TDBNumberEdit *DBNumberEditEh1 = nullptr;
    trees::TSelectableTree *GenreTree = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr, *TabSheet4 = nullptr;
    // Contents page.
    platform::widgets::TDBGrid *DBContent = nullptr;
    QPushButton *cmdSpr = nullptr, *cmdNote = nullptr, *cmdAdd = nullptr, *cmdEdit = nullptr, *cmdDelete = nullptr,
                *cmdPrint = nullptr;
    QToolButton *bMyRate = nullptr;
    QMenu *popMyRate = nullptr;
    // Edition page.
    platform::widgets::TDBEdit *DBEditEh1 = nullptr, *DBEditEh2 = nullptr;
    platform::widgets::TDBNumberEdit *DBNumberEditEh2 = nullptr;
    platform::widgets::TDBLookupComboBox *cnbFormats = nullptr, *cmbBinding = nullptr, *cmbCondition = nullptr,
                                         *cmbPubPlace = nullptr, *cmbPubOrg = nullptr, *cmbLanguages = nullptr;
    QLabel *DBText1 = nullptr;
    kit::TPictureBox *Cover = nullptr;
    // Location page.
    QGroupBox *grpPlace = nullptr, *grpPath = nullptr;
    QRadioButton *rbPaper = nullptr, *rbElectronic = nullptr, *rbBoth = nullptr;
    platform::widgets::TDBGrid *DBPlace = nullptr;
    platform::widgets::TDBEdit *dbPath = nullptr;
    QPushButton *cmdSelect = nullptr, *cmdStart = nullptr;
    // Additional page.
    platform::widgets::TDBGrid *grdMoreInfo = nullptr;
    QToolButton *bImport = nullptr, *bExport = nullptr;
    // Bottom bar.
    QPushButton *cmdPrev = nullptr, *cmdNext = nullptr, *cmdExit = nullptr;
    QCheckBox *chkRememberBook = nullptr;
    QLabel *Panel2 = nullptr;

    // Per parameter (ids as text, in the parameter list's order) the values offered.
    QStringList ParamIDs;
    QVector<QStringList> ParamValueLists;
    QPointer<kit::TfrmPreview> Preview;

    // Fills the editor from the current book; with rebuild the genre tree is built anew.
    void LoadBook(bool rebuild);
    // Genre links, MainAuthor, Rating and the post, in one transaction; throws on failure after
    // rolling back (the book keeps its typed values).
    void SaveBook();
    // SaveBook with the error shown; false when it failed.
    bool TrySaveBook();
    int Rating() const { return m_rating; }
    void SetRating(int rating);
    // Names of the fully marked genres without sub-genres, in tree order, joined by ", ".
    QString GenreStr() const;
    // The card's variables (invalid for names it does not answer).
    QVariant CardValue(const QString &name) const;
    // Loads the card template and registers its data; false when there is no template.
    bool PrepareCard(platform::report::TReport &report);
    // Applies the width rule of the works' author column.
    void ApplyWorksAuthorRule();
    // The works grid's hint for its current row.
    QString WorksHint() const;
    QString Msg(const QString &id) const;

    // Handlers.
    void cmdPrevClick();
    void cmdNextClick();
    void cmdAddClick();
    void cmdEditClick();
    void cmdDeleteClick();
    void cmdSprClick();
    // Saves the book, runs the converter at index (a file import or the ISBN look-up), reloads.
    void ImportMenuClick(int index);
    void cmdNoteClick();
    void cmdPrintClick();
    void cmdEdAuthorClick();
    void chkSetClearClick();
    void cmdXSerieClick();
    void cmdXPublishClick();
    void cmdXStateClick();
    void cmbStateChange();
    void cmbSeriesExit();
    void eISBNExit();
    void grpPlaceChange(int type);
    void cmdSelectClick();
    void cmdStartClick();
    void grdMoreInfoPickList();
    void GenreTreeSpace();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *e) override;

private:
    void build();
    // The parts of build(): the three panels above the pages, each page, the bottom bar, the
    // events.
    QWidget *buildAuthorsPanel(QSplitter *top);
    QWidget *buildFieldsPanel(QSplitter *top);
    QWidget *buildGenresPanel(QSplitter *top);
    void buildContentsPage();
    void buildEditionPage();
    void buildPlacePage();
    void buildMorePage();
    void buildBottomBar(QVBoxLayout *root);
    void connectEvents();
    // A button that runs f with its errors shown, and a lookup box on a field of the current book.
    QPushButton *button(const char *name, const QString &text, QWidget *parent, std::function<void()> f);
    platform::widgets::TDBLookupComboBox *lookup(const char *name, const QString &field, platform::db::TDataSource *list,
                                                 const QString &listField, QWidget *parent);
    void buildGenreTree();
    void markGenres();
    void rememberGenreMarks();
    void refreshCaption(bool count = true); // the title, and the works count with count
    void refreshCount();
    void showPlaceType();
    void showConditionNumber();
    void browse(int step);
    bool finishEditing() override;
    void saveLayout();
    void reopenList();
    template <class F> void guarded(F &&f);
    // The keys the card takes before its controls (closing, browsing, the rating); true when k is one.
    bool previewKey(QKeyEvent *k);

    int m_rating = 0;
    QHash<QTreeWidgetItem *, int> m_loadedGenreMarks; // marks as loaded or last saved
    bool m_closing = false;
    bool m_closed = false;
    qint64 m_changesAtOpen = 0; // rows the catalogue's connection had changed when the card opened
    kit::TEditedRecord *m_record = nullptr;
    std::unique_ptr<platform::widgets::TFieldDataLink> m_bookLink;
    std::vector<std::shared_ptr<void>> m_cardRows; // the card's row sources while it is shown
    std::unique_ptr<QObject> m_keyPreview;
};

} // namespace leaf
