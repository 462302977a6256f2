/*
 * Builds the books catalogue window on the kit's list frame. frameSetup fills one setup record
 * (list query and statement, filter, row colours, editor, deletion, lending and printing hooks),
 * and the constructor hands it to TListFrame, then points this window's own field names at the
 * frame's widgets and actions. The constructor's order matters: settings are read, the frame is
 * translated, settings are read again, and the grid layout is loaded before the query is attached
 * to its source. BuildPages adds the current book's detail pages; the works page loads rows only
 * while it is the visible tab (dm->ContentsActive). Works grid widths live in settings keys
 * DBContentCol0 to DBContentCol5, and ContentAuthorWidth holds the author column's width while
 * that column is hidden for a book with a single author.
 */
#include "books/UBooks.h"

#include "books/BookReports.h"
#include "books/BooksLogic.h"
#include "books/Converters.h"
#include "books/DataModule.h"
#include "books/FileLaunch.h"
#include "books/Globals.h"
#include "books/RatingPictures.h"
#include "books/UEditBook.h"
#include "books/UFilter.h"
#include "books/UState.h"
#include "catalogs/SettingsCatalogue.h"
#include "kit/catalogue/CatalogueLife.h"
#include "kit/controls/Guard.h"
#include "kit/controls/Language.h"
#include "kit/lending/Lending.h"
#include "kit/listwindow/ListWidgets.h"
#include "kit/listwindow/ListWindow.h"
#include "kit/catalogue/RowsGone.h"
#include "kit/notes/UPreview.h"
#include "platform/core/Help.h"
#include "platform/core/Settings.h"
#include "platform/core/WindowPlacement.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBImage.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace leaf {

using namespace platform::db;
using platform::widgets::TDBGrid;

namespace {

// form is null only when FirstListStatement builds the statement before any window exists, so that
// setup carries no filter. The hooks that take a QWidget owner cast it to TBooksForm, so the frame
// must pass this window as owner.
kit::TListFrameSetup frameSetup(TBooksForm *form, TBDM *dm)
{
    kit::TListFrameSetup s;
    s.ObjectName = QStringLiteral("BooksForm");
    s.Title = QStringLiteral("Книги");
    s.Section = QStringLiteral("Books");
    s.LanguageFile = [] { return LanguageFile(); };
    s.Actions = {QStringLiteral("acEdit"),      QStringLiteral("acNew"),    QStringLiteral("acState"),
                 QStringLiteral("acDel"),       QStringLiteral("acPrint"),  QStringLiteral("acFilter"),
                 QStringLiteral("acExit"),      QStringLiteral("acViewSetup"), QStringLiteral("mPrint"),
                 QStringLiteral("BookPopup"),   QStringLiteral("Настройка вида..."),
                 QStringLiteral("Печать таблицы...")};
    s.PrintButton = QStringLiteral("BitBtn1");
    s.PrintBeforeFilter = true;
    s.PrintBelowGap = true;
    s.StateBeforeDelete = true;
    s.PrintListBesideSetup = true;
    s.ButtonColumnWidth = 150;
    s.ButtonHeight = 30;
    s.GridName = QStringLiteral("DBBooks");
    s.PagesName = QStringLiteral("PageControl2");
    s.AddButton = QStringLiteral("cmdNew");
    s.DeleteButton = QStringLiteral("cmdDel");
    s.FilterLabel = QStringLiteral("Panel6");
    s.StatusUnderList = true;
    s.CountKey = QStringLiteral("BCount");
    s.CatalogText = QStringLiteral("Каталог книг");
    s.List = dm->BookQuery;
    s.Statement = BookListStatement();
    s.ListSource = dm->dsQuery;
    s.KeyField = QStringLiteral("ID");
    s.NameField = QStringLiteral("Title");
    if (form) // none yet while the first statement is set
        s.Filter = kit::TListFilter(BookFilterTable(), form->Filter, G().FltrAllText);
    s.LineColorField = QStringLiteral("LColor");
    s.OutColor = [] { return G().Settings.OutBookColor; };
    s.OutFirst = [] { return G().Settings.OutFirst; };
    s.PagesNeedRows = true;
    s.LayoutNames = &BookLayoutNames();
    s.OrderFields = &BookOrderFields;
    s.LayoutKey = QStringLiteral("BookGS");
    s.SortFailedKey = QStringLiteral("BSortFailed");
    s.NoRanksUnsorted = true;
    s.ItemTable = dm->tblBooks;
    // A new book row starts with the state the settings name as default, resolved through
    // kit::NewItemState on the book session.
    s.NewValues = [dm] {
        return QVariantMap{{QStringLiteral("StateID"), kit::NewItemState(*dm->Sess_book, G().Settings.DefaultBookState)}};
    };
    // Returns a factory rather than the editor itself; the factory opens RunBookEditor on the
    // owner it is given.
    s.Editor = [] {
        return std::function<void(QWidget *)>([](QWidget *owner) { static_cast<TBooksForm *>(owner)->RunBookEditor(); });
    };
    s.ContentsActive = &dm->ContentsActive;
    s.LoadContents = [dm] { dm->tblBooksAfterScroll(); };
    s.NewItemMode = [](bool on) { G().NewBookMode = on; };
    s.Lending = [](QWidget *owner) { static_cast<TBooksForm *>(owner)->OpenLending(); };
    s.DeleteQuestionKey = QStringLiteral("DEL1");
    s.DeleteTitleKey = QStringLiteral("DEL2");
    s.DeleteQuestionEnd = QStringLiteral("'");
    // The two keys the frame passes are ignored; DeleteBook takes no arguments and acts on the
    // data module's current book.
    s.DeleteItem = [dm](qint64, qint64) { dm->DeleteBook(); };
    s.PictureSource = dm->dsBook;
    s.PictureField = QStringLiteral("Image");
    s.PreviewToggles = true;
    // The value-lookup function the frame passes is ignored; the list is printed by PrintBookList
    // in the window's language.
    s.Report = [](QWidget *owner, const std::function<QVariant(const QString &)> &) {
        auto *form = static_cast<TBooksForm *>(owner);
        PrintBookList(form, *form->Language);
    };
    s.SaveAsName = QStringLiteral("books");
    s.PrintFooterKey = QStringLiteral("BPrintFooter");
    return s;
}

} // namespace

// Uses the setup without a form, so the first statement has no filter conditions, together with
// the stored out-first flag.
void TBooksForm::FirstListStatement(TBDM &dm)
{
    SetFirstListStatement(frameSetup(nullptr, &dm), StoredOutFirst());
}

TBooksForm::TBooksForm(QWidget *parent) : kit::TListFrame(parent, frameSetup(this, G().BDM))
{
    TLeafGlobals &g = G();
    TBDM *dm = g.BDM;
    BuildFrame();
    // Aliases only: each pair names the same widget, so the language file's keys reach the frame's
    // controls.
    DBBooks = DBGrid1, PageControl2 = PageControl1, Panel6 = Panel5;
    cmdNew = cmdAdd, cmdDel = cmdDelete, BitBtn1 = PrintButton;
    acEdit = EditAction, acNew = NewAction, acState = StateAction, acDel = DeleteAction, acExit = ExitAction;
    acViewSetup = GridSetupAction, mPrint = PrintListAction;
    BookPopup = Popup;
    platform::setHelpContext(this, 2060);
    // Creation: settings, language, settings again (translated defaults).
    LoadSettings();
    TranslateFrame();
    LoadSettings();
    // Contents stay off until PageControl1Change below decides from the tab that is actually
    // shown.
    dm->ContentsActive = false;
    kit::Guarded(this, [&] { fillLetterTabs(); });
    g.FilterShown = false;

    PageControl2->setVisible(g.Settings.ShowAddBookInfo);
    kit::SetupDetailPages(PageControl2,
                          {g.Settings.BookInfo, g.Settings.BookContent, g.Settings.BookNote, g.Settings.BookPlace}, 4);

    // FltrAllText must be set before ResetFilter and before TabControl1Change, which uses it as
    // the condition text of the first tab.
    g.FltrAllText = Msg(QStringLiteral("FltrAll"));
    ResetFilter(Filter, g.FltrAllText);
    Panel6->setText(Msg(QStringLiteral("MFltOff")));

    kit::Guarded(this, [&] {
        LoadGridSettings();
        PutOverdueFirst();
        // The list query joins its source only after the stored grid settings are loaded and
        // before they are applied to the grid.
        dm->dsQuery->SetDataSet(dm->BookQuery);
        ApplyGridSettings();
        applyRatingColumn();
    });
    dm->MainWindow = this;
    // When rows are deleted elsewhere, the list is reopened and its count refreshed.
    kit::FollowDeletes(dm->RowsDeleted, this, [this] { ReopenAndCount(); });
    kit::Guarded(this, [&] {
        // A remembered book is sought only when the list query is open and RememberBook is not 0.
        if (dm->BookQuery->Active() && g.Settings.RememberBook != 0)
            dm->BookQuery->Locate(QStringLiteral("ID"), g.Settings.RememberBook);
        // Sets ContentsActive from the current tab and, if it is the works page, loads the works
        // at once.
        PageControl1Change();
    });
    RefreshCount();
    fillExportMenus();
    platform::attachPlacement(this, QStringLiteral("BMain"));
}

// dsBAName's change handler captures this window, so it is cleared here; otherwise a later change
// would call updateContentAuthorColumn on a destroyed form.
TBooksForm::~TBooksForm()
{
    // FilterForm is a QPointer, so a filter window already closed leaves it null and the delete
    // does nothing.
    delete FilterForm;
    if (TBDM *dm = G().BDM)
        dm->dsBAName->OnDataChange = nullptr;
    kit::ForgetMainWindow(G().BDM, this);
}

// Adds tabs in this order: data, contents (TabSheet2, the one PageControl1Change checks), note,
// location, and a fifth page with no title.
void TBooksForm::BuildPages()
{
    TBDM *dm = G().BDM;
    TabSheet1 = new QWidget();
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    {
        auto *h = new QHBoxLayout(TabSheet1);
        // The book's authors grid takes two parts of the row width against three for the fields
        // beside it.
        DBAuthors = kit::NewDetailGrid(TabSheet1, QStringLiteral("DBAuthors"), dm->dsBAName);
        DBAuthors->setMinimumWidth(180);
        h->addWidget(DBAuthors, 2);
        auto *form = new QFormLayout();
        form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
        form->addRow(kit::NewNamedLabel(TabSheet1, QStringLiteral("lblTitle"), QStringLiteral("Название:")),
                     kit::NewFieldText(TabSheet1, dm->dsBook, QStringLiteral("Title")));
        form->addRow(kit::NewNamedLabel(TabSheet1, QStringLiteral("lblSeries"), QStringLiteral("Серия:")),
                     kit::NewFieldText(TabSheet1, dm->dsQuery, QStringLiteral("SeriesName")));
        form->addRow(kit::NewNamedLabel(TabSheet1, QStringLiteral("lblPublisher"), QStringLiteral("Издательство:")),
                     kit::NewFieldText(TabSheet1, dm->dsQuery, QStringLiteral("PubName")));
        auto *row = new QHBoxLayout();
        row->addWidget(kit::NewFieldText(TabSheet1, dm->dsBook, QStringLiteral("PublishYear")));
        row->addWidget(kit::NewNamedLabel(TabSheet1, QStringLiteral("lblVolume"), QStringLiteral("Том:")));
        row->addWidget(kit::NewFieldText(TabSheet1, dm->dsBook, QStringLiteral("Volume")));
        row->addWidget(kit::NewNamedLabel(TabSheet1, QStringLiteral("lblRating"), QStringLiteral("Рейтинг:")));
        row->addWidget(kit::NewFieldText(TabSheet1, dm->dsBook, QStringLiteral("Rating")));
        row->addStretch();
        form->addRow(kit::NewNamedLabel(TabSheet1, QStringLiteral("lblYear"), QStringLiteral("Год:")), row);
        auto *codes = new QHBoxLayout();
        codes->addWidget(kit::NewFieldText(TabSheet1, dm->dsBook, QStringLiteral("ISBN")));
        codes->addWidget(kit::NewNamedLabel(TabSheet1, QStringLiteral("lblBBK"), QStringLiteral("ББК:")));
        codes->addWidget(kit::NewFieldText(TabSheet1, dm->dsBook, QStringLiteral("BBK")));
        codes->addStretch();
        form->addRow(kit::NewNamedLabel(TabSheet1, QStringLiteral("lblISBN"), QStringLiteral("ISBN:")), codes);
        h->addLayout(form, 3);
    }
    PageControl1->addTab(TabSheet1, QStringLiteral("Данные"));

    TabSheet2 = new QWidget();
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    {
        auto *v = new QVBoxLayout(TabSheet2);
        DBContent = kit::NewDetailGrid(TabSheet2, QStringLiteral("DBContent"), dm->dsContent);
        v->addWidget(DBContent);
    }
    PageControl1->addTab(TabSheet2, QStringLiteral("Содержание"));

    TabSheet3 = new QWidget();
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    DBNote = kit::NewNotePage(TabSheet3, dm->dsInfo, QStringLiteral("Info"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Примечание"));

    TabSheet5 = new QWidget();
    TabSheet5->setObjectName(QStringLiteral("TabSheet5"));
    {
        auto *h = new QHBoxLayout(TabSheet5);
        auto *v = new QVBoxLayout();
        DBPlaces = kit::NewDetailGrid(TabSheet5, QStringLiteral("DBPlaces"), dm->dsPlaces);
        v->addWidget(DBPlaces, 1);
        auto *pathRow = new QHBoxLayout();
        pathRow->addWidget(kit::NewNamedLabel(TabSheet5, QStringLiteral("lblPath"), QStringLiteral("Файл:")));
        // Read-only; its text is the path cmdReadClick opens.
        dbPath = new platform::widgets::TDBEdit(TabSheet5);
        dbPath->setObjectName(QStringLiteral("dbPath"));
        dbPath->setReadOnly(true);
        dbPath->SetDataSource(dm->dsPath);
        dbPath->SetDataField(QStringLiteral("Path"));
        pathRow->addWidget(dbPath, 1);
        cmdRead = new QPushButton(QStringLiteral("Читать"), TabSheet5);
        cmdRead->setObjectName(QStringLiteral("cmdRead"));
        pathRow->addWidget(cmdRead);
        v->addLayout(pathRow);
        h->addLayout(v, 3);
        JPGImage = new platform::widgets::TDBJPEGImage(TabSheet5);
        JPGImage->setObjectName(QStringLiteral("JPGImage"));
        JPGImage->Stretch = true;
        JPGImage->setMinimumSize(110, 140);
        JPGImage->SetDataSource(dm->dsBook);
        JPGImage->SetDataField(QStringLiteral("Image"));
        h->addWidget(JPGImage, 1);
    }
    PageControl1->addTab(TabSheet5, QStringLiteral("Расположение"));
    TabSheet4 = new QWidget();
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    PageControl1->addTab(TabSheet4, QString());
    DBJPEGImage1 = JPGImage;

    connect(cmdRead, &QPushButton::clicked, this, [this] { kit::Guarded(this, [&] { cmdReadClick(); }); });
    // Cleared again in the destructor; reacts to each change of the book's authors list.
    dm->dsBAName->OnDataChange = [this](TDataSource &, TField *) { updateContentAuthorColumn(); };
    // The works grid rebuilds its columns when its list is read again; the rule applies anew.
    connect(DBContent->datasetModel(), &QAbstractItemModel::modelReset, this, [this] { updateContentAuthorColumn(); });
}

// Both menus start empty; fillExportMenus fills them from the loaded plug-ins.
void TBooksForm::AddOwnMenus(QMenu *popup)
{
    miExport = popup->addMenu(QStringLiteral("Экспорт"));
    miExport->setObjectName(QStringLiteral("miExport"));
    miExportAll = popup->addMenu(QStringLiteral("Экспорт выделенных"));
    miExportAll->setObjectName(QStringLiteral("miExportAll"));
}

// Each value falls back to the default given here when the setting is absent; ExlibImageType is
// cut to 255 characters.
void TBooksForm::LoadSettings()
{
    TLeafGlobals &g = G();
    TBookSettings &s = g.Settings;
    platform::Settings st;
    auto b = [&](const char *n, bool d) { return st.ReadBool(QLatin1String(n), d); };
    auto i = [&](const char *n, int d) { return st.ReadInteger(QLatin1String(n), d); };
    auto str = [&](const char *n, const QString &d) { return st.ReadString(QLatin1String(n), d); };
    s.BookInfo = b("BookInfo", true);
    s.BookContent = b("BookContent", true);
    s.BookNote = b("BookNote", true);
    s.BookPlace = b("BookPlace", true);
    s.ShowAddBookInfo = b("ShowAddBookInfo", true);
    s.AddSprQuery = b("AddSprQuery", true);
    s.AddQuery = b("AddQuery", true);
    s.AddEmpty = b("AddEmpty", true);
    s.DefaultBookState = catalogs::readInteger(st, QStringLiteral("DefaultBookState"));
    s.ExlibImageType = str("ExlibImageType", QString()).left(255);
    s.OutBookColor = i("OutBookColor", 255);
    s.BookCollectAuthors = i("BookCollectAuthors", 2);
    s.BookCollectAuthorStr = str("BookCollectAuthorStr", Msg(QStringLiteral("BAuthorS")));
    // Font defaults come from the window's current font, so the second call at creation sees the
    // font the first call set with UserFont.
    g.FontName = str("FontName", font().family());
    g.FontSize = i("FontSize", font().pointSize());
    g.FontStyle = i("FontStyle", 0);
    s.OutFirst = StoredOutFirst();
    s.RememberBook = i("RememberBook", 0);
    s.DefFormats = str("DefFormats", QString());
    s.DefBinding = str("DefBinding", QString());
    s.DefCondition = str("DefCondition", QString());
    s.DefPubPlace = str("DefPubPlace", QString());
    s.DefPubOrg = str("DefPubOrg", QString());
    s.DefLanguages = str("DefLanguages", QString());
    s.BookFiles = str("BookFiles", QStringLiteral("."));
    s.BookReader = str("BookReader", QString());
    setFont(UserFont(font()));
}

// Builds the letter tabs from Authors.ShortName through the data module's temporary query.
void TBooksForm::fillLetterTabs()
{
    kit::FillLetterTabs(TabControl1, *G().BDM->TMPQuery, kit::LetterTabsSql(QStringLiteral("Authors"), QStringLiteral("ShortName")));
}

// The index bound to each action is the plug-in's position in the whole plug array, not among
// export plug-ins only, so ExportBook receives that array position.
void TBooksForm::fillExportMenus()
{
    TPlugRec *plugs = G().Plugs;
    const int n = int(TAPlugs_Count(plugs));
    miExport->clear();
    miExport->setEnabled(n > 0);
    miExportAll->clear();
    miExportAll->setEnabled(false);
    for (int i = 0; i < n; ++i) {
        // Only book-export plug-ins get entries; miExportAll is enabled once at least one is
        // added.
        if (plugs[i].Kind != kPlugKindBookExport)
            continue;
        const QString text = platform::plugin::plugDescription(plugs[i]);
        miExport->addAction(text, this, [this, i] { kit::Guarded(this, [&] { ExportBook(i, false); }); });
        miExportAll->addAction(text, this, [this, i] { kit::Guarded(this, [&] { ExportBook(i, true); }); });
        miExportAll->setEnabled(true);
    }
}

// The rating pictures are built once per program. Only the first column whose field name contains
// "Rating" in any letter case gets the pictures and the key list, because of the break.
void TBooksForm::applyRatingColumn()
{
    static const QList<QPixmap> pictures = RatingPictures();
    for (int c = 0; c < DBBooks->ColumnCount(); ++c) {
        TField *f = DBBooks->ColumnField(c);
        if (f && f->FieldName().contains(QLatin1String("Rating"), Qt::CaseInsensitive)) {
            auto &col = DBBooks->Column(f->FieldName());
            col.Images = pictures;
            col.KeyList = Language->SplitLines(Msg(QStringLiteral("Ratings")));
            break;
        }
    }
}

void TBooksForm::LoadGridSettings()
{
    TListFrame::LoadGridSettings();
    readContentWidths();
    // Column 1 is taken as the author column; its width as now set becomes the width restored when
    // the column shows again.
    ContentAuthorWidth = DBContent->columnWidth(1);
    updateContentAuthorColumn();
}

// Writes at most the first six columns. Column 1 is written from ContentAuthorWidth, so a column
// hidden for a single-author book stores its remembered width (say 120), not its hidden state.
void TBooksForm::SaveGridSettings()
{
    TListFrame::SaveGridSettings();
    platform::Settings st;
    for (int i = 0; i < DBContent->ColumnCount() && i < 6; ++i)
        st.WriteInteger(QStringLiteral("DBContentCol%1").arg(i), i == 1 ? ContentAuthorWidth : DBContent->columnWidth(i));
}

// Index 0, or -1 with no tab, means every author; any other tab filters by its own text.
void TBooksForm::TabControl1Change(int index)
{
    TLeafGlobals &g = G();
    Filter.Author.CondText = index <= 0 ? g.FltrAllText : TabControl1->tabText(index);
    Filter.Author.Literal = index > 0; // the tab's character itself, also % or _
    Filter.Author.Negate = false;
    // An open filter window is made to show the new author condition before the filter applies.
    if (FilterForm)
        FilterForm->ShowCondition(&TBookFltRec::Author, Filter);
    ApplyFilter();
}

void TBooksForm::PageControl1Change()
{
    TBDM *dm = G().BDM;
    // The page control counts as shown only if it is visible within this window; with
    // ShowAddBookInfo off it is hidden, so contents stay off.
    if (PageControl1->currentWidget() == TabSheet2 && PageControl1->isVisibleTo(this)) {
        dm->ContentsActive = true;
        dm->tblBooksAfterScroll();
    } else {
        dm->ContentsActive = false;
    }
}

// Hides the author column of the works grid when the book has exactly one author; otherwise shows
// it and gives back a usable width. Does nothing until the authors table is open and the grid has
// a ShortName column.
void TBooksForm::updateContentAuthorColumn()
{
    TBDM *dm = G().BDM;
    if (!DBContent || !dm->tblBAName->Active())
        return;
    const int col = DBContent->ColumnOf(QStringLiteral("ShortName"));
    if (col < 0)
        return;
    // The column is hidden, never narrowed to nothing: a zero width leaves an empty stub.
    const int least = DBContent->charsToPixels(2);
    // No authors counts as not single, so the column shows then.
    const bool single = dm->tblBAName->RecordCount() == 1;
    if (single) {
        if (!DBContent->isColumnHidden(col)) {
            // A width under two characters is not remembered, so a stub width never replaces the
            // stored one.
            if (DBContent->columnWidth(col) >= least)
                ContentAuthorWidth = DBContent->columnWidth(col);
            DBContent->setColumnHidden(col, true);
        }
        return;
    }
    if (DBContent->isColumnHidden(col))
        DBContent->setColumnHidden(col, false);
    // Example: least is 14 px and the column comes back 0 wide; a ContentAuthorWidth of 120 is
    // applied. If ContentAuthorWidth is under 14 too, the field's display width in characters is
    // turned into pixels and used.
    if (DBContent->columnWidth(col) < least) {
        if (ContentAuthorWidth < least)
            ContentAuthorWidth = DBContent->charsToPixels(DBContent->ColumnField(col)->displayWidthChars());
        DBContent->setColumnWidth(col, ContentAuthorWidth);
    }
}

void TBooksForm::RunBookEditor()
{
    // The preview is hidden while the modal editor runs and shown again after it.
    if (Preview)
        Preview->hide();
    {
        // The inner block ends the editor's life before the widths are read back below.
        TEdBookForm editor(this);
        editor.setFont(font());
        editor.exec();
    }
    // The editor keeps the works columns' widths; the works page takes them again.
    readContentWidths();
    updateContentAuthorColumn();
    if (Preview)
        Preview->show();
}

// Each stored width defaults to the column's current width; column 1's stored value also becomes
// ContentAuthorWidth, but only when it is positive, otherwise the held width stays.
void TBooksForm::readContentWidths()
{
    platform::Settings st;
    for (int i = 0; i < DBContent->ColumnCount() && i < 6; ++i) {
        // A zero width (a hidden author column stored as such) would leave an empty stub column.
        const int w = st.ReadInteger(QStringLiteral("DBContentCol%1").arg(i), DBContent->columnWidth(i));
        if (w > 0)
            DBContent->setColumnWidth(i, w);
    }
    if (st.ReadInteger(QStringLiteral("DBContentCol1"), 0) > 0)
        ContentAuthorWidth = st.ReadInteger(QStringLiteral("DBContentCol1"), 0);
}

void TBooksForm::OpenLending()
{
    // The dialog gets the selected rows; each Saved signal reopens the list so changed states
    // show.
    TStateForm dlg(this, DBBooks->SelectedRows());
    connect(&dlg, &TStateForm::Saved, this, [this] { ReopenList(); });
    dlg.exec();
}

void TBooksForm::cmdFilterClick()
{
    // The filter window is made on first use by the factory; G().FilterShown records whether it is
    // shown.
    ToggleFilter(FilterForm, G().FilterShown, [this] { return new TfrmFilterB(this, Filter); }, Filter);
}

void TBooksForm::cmdReadClick()
{
    // Opens the place's file path with the configured books folder and reader program.
    OpenBookFile(dbPath->text(), G().Settings.BookFiles, G().Settings.BookReader);
}

void TBooksForm::ExportBook(int plugIndex, bool selected)
{
    ExportFromList(this, DBBooks, plugIndex, selected, *Language);
}

void TBooksForm::ShowPopup(const QPoint &globalPos, bool rightButton)
{
    // Set on every popup: exporting the selected books is offered only from the right button with
    // more than one row selected, whatever fillExportMenus set.
    miExportAll->setEnabled(rightButton && DBBooks->SelectedCount() > 1);
    BookPopup->popup(globalPos);
}

// A popup from the list always counts as asked for by the right button.
void TBooksForm::ListPopup(const QPoint &globalPos) { ShowPopup(globalPos, true); }

} // namespace leaf
