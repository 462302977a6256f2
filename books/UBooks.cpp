#include "books/UBooks.h"

#include "catalogs/SettingsCatalogue.h"
#include "books/Converters.h"
#include "books/BookReports.h"

#include "books/BooksLogic.h"
#include "books/DataModule.h"
#include "books/Globals.h"
#include "books/RatingPictures.h"
#include "books/FileLaunch.h"
#include "books/UEditBook.h"
#include "books/UFilter.h"
#include "books/UState.h"
#include "kit/controls/Guard.h"
#include "kit/lending/Lending.h"
#include "kit/listwindow/RowsGone.h"
#include "kit/controls/FormTexts.h"
#include "kit/controls/Language.h"
#include "kit/listwindow/ListWidgets.h"
#include "kit/listwindow/ListWindow.h"
#include "kit/grid/UGridSetup.h"
#include "kit/notes/UPreview.h"
#include "kit/controls/mx_formcaption.h"
#include "platform/core/Help.h"
#include "platform/core/Settings.h"
#include "platform/core/UiService.h"
#include "platform/core/WindowPlacement.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBImage.h"
#include "platform/widgets/GridPrint.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace leaf {

using namespace platform::db;
using platform::widgets::TDBGrid;

template <class F> void TBooksForm::guarded(F &&f) { kit::Guarded(this, std::forward<F>(f)); }

TBooksForm::TBooksForm(QWidget *parent) : QWidget(parent)
{
    TLeafGlobals &g = G();
    TBDM *dm = g.BDM;
    buildForm();
    // Creation: settings, language, settings again (translated defaults).
    LoadSettings();
    kit::TranslateForm(this, Language);
    LoadSettings();
    dm->ContentsActive = false;
    guarded([&] { fillLetterTabs(); });
    g.FilterShown = false;

    PageControl2->setVisible(g.Settings.ShowAddBookInfo);
    kit::SetupDetailPages(PageControl2,
                          {g.Settings.BookInfo, g.Settings.BookContent, g.Settings.BookNote, g.Settings.BookPlace}, 4);

    g.FltrAllText = Msg(QStringLiteral("FltrAll"));
    ResetFilter(g.Filter, g.FltrAllText);
    Panel6->setText(Msg(QStringLiteral("MFltOff")));

    guarded([&] {
        LoadGridSettings();
        if (g.Settings.OutFirst)
            PutOverdueFirst(Layout.Records);
        dm->dsQuery->SetDataSet(dm->BookQuery);
        ApplyGridSettings();
    });
    dm->MainWindow = this;
    kit::FollowDeletes(dm->RowsDeleted, this, [this] {
        guarded([&] {
            ReopenList();
            setCountLabel();
        });
    });
    guarded([&] {
        if (dm->BookQuery->Active() && g.Settings.RememberBook != 0)
            dm->BookQuery->Locate(QStringLiteral("ID"), g.Settings.RememberBook);
        PageControl2Change();
    });
    setCountLabel();
    fillExportMenus();
    platform::attachPlacement(this, QStringLiteral("BMain"));
}

TBooksForm::~TBooksForm()
{
    delete FilterForm;
    delete Preview;
    if (TBDM *dm = G().BDM) {
        dm->dsBAName->OnDataChange = nullptr;
        if (dm->MainWindow == this)
            dm->MainWindow = nullptr;
    }
}

QString TBooksForm::Msg(const QString &id) const { return Language->GetMessageText(id); }

void TBooksForm::buildForm()
{
    TBDM *dm = G().BDM;
    setObjectName(QStringLiteral("BooksForm"));
    setWindowTitle(QStringLiteral("Книги"));
    platform::setHelpContext(this, 2060);
    setMinimumSize(640, 480);
    resize(900, 640);
    const kit::TFormTexts texts = kit::AttachFormTexts(this, {QStringLiteral("Books"), LanguageFile(), QStringLiteral(","), true});
    Language = texts.Language;
    FormCaption1 = texts.Caption;

    auto *root = new QHBoxLayout(this);
    auto *left = new QVBoxLayout();
    root->addLayout(left, 1);

    TabControl1 = kit::NewLetterTabs(this);
    left->addWidget(TabControl1);

    const kit::TListArea area = kit::NewListArea(this, QStringLiteral("DBBooks"), QStringLiteral("PageControl2"), dm->dsQuery);
    DBBooks = area.Grid;
    PageControl2 = area.Pages;
    left->addWidget(area.Split, 1);


    TabSheet1 = new QWidget();
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    {
        auto *h = new QHBoxLayout(TabSheet1);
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
    PageControl2->addTab(TabSheet1, QStringLiteral("Данные"));

    TabSheet2 = new QWidget();
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    {
        auto *v = new QVBoxLayout(TabSheet2);
        DBContent = kit::NewDetailGrid(TabSheet2, QStringLiteral("DBContent"), dm->dsContent);
        v->addWidget(DBContent);
    }
    PageControl2->addTab(TabSheet2, QStringLiteral("Содержание"));

    TabSheet3 = new QWidget();
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    DBNote = kit::NewNotePage(TabSheet3, dm->dsInfo, QStringLiteral("Info"));
    PageControl2->addTab(TabSheet3, QStringLiteral("Примечание"));

    TabSheet5 = new QWidget();
    TabSheet5->setObjectName(QStringLiteral("TabSheet5"));
    {
        auto *h = new QHBoxLayout(TabSheet5);
        auto *v = new QVBoxLayout();
        DBPlaces = kit::NewDetailGrid(TabSheet5, QStringLiteral("DBPlaces"), dm->dsPlaces);
        v->addWidget(DBPlaces, 1);
        auto *pathRow = new QHBoxLayout();
        pathRow->addWidget(kit::NewNamedLabel(TabSheet5, QStringLiteral("lblPath"), QStringLiteral("Файл:")));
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
    PageControl2->addTab(TabSheet5, QStringLiteral("Расположение"));
    TabSheet4 = new QWidget();
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    PageControl2->addTab(TabSheet4, QString());

    auto *status = new QHBoxLayout();
    lblCatalog = kit::NewNamedLabel(this, QStringLiteral("lblCatalog"), QStringLiteral("Каталог книг"));
    lblCount = kit::NewNamedLabel(this, QStringLiteral("lblCount"), QStringLiteral("0"));
    Panel6 = kit::NewNamedLabel(this, QStringLiteral("Panel6"), QString());
    for (QLabel *l : {lblCatalog, lblCount, Panel6}) {
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMargin(2);
    }
    status->addWidget(lblCatalog, 2);
    status->addWidget(lblCount, 1);
    status->addWidget(Panel6, 1);
    left->addLayout(status);

    // Actions and the button column.
    auto mkAction = [&](const QString &name, const QString &text, const QKeySequence &key, void (TBooksForm::*slot)()) {
        QAction *a = kit::NewFormAction(this, name, text, key);
        connect(a, &QAction::triggered, this, [this, slot] { guarded([&] { (this->*slot)(); }); });
        return a;
    };
    acEdit = mkAction(QStringLiteral("acEdit"), QStringLiteral("Изменить"), QKeySequence(Qt::Key_F4), &TBooksForm::acEditExecute);
    acNew = mkAction(QStringLiteral("acNew"), QStringLiteral("Добавить"), QKeySequence(Qt::Key_Insert), &TBooksForm::acNewExecute);
    acState = mkAction(QStringLiteral("acState"), QStringLiteral("Состояние"), QKeySequence(Qt::Key_F6), &TBooksForm::acStateExecute);
    acDel = mkAction(QStringLiteral("acDel"), QStringLiteral("Удалить"), QKeySequence(Qt::CTRL | Qt::Key_Delete), &TBooksForm::acDelExecute);
    acExit = mkAction(QStringLiteral("acExit"), QStringLiteral("Выход"), QKeySequence(), &TBooksForm::acExitExecute);
    acViewSetup = mkAction(QStringLiteral("acViewSetup"), QStringLiteral("Настройка вида..."), QKeySequence(),
                           &TBooksForm::acViewSetupExecute);
    mCopy = mkAction(QStringLiteral("mCopy"), QStringLiteral("Копировать"), QKeySequence(), &TBooksForm::mCopyClick);
    mSelectAll = mkAction(QStringLiteral("mSelectAll"), QStringLiteral("Выделить все"), QKeySequence(), &TBooksForm::mSelectAllClick);
    mSaveAs = mkAction(QStringLiteral("mSaveAs"), QStringLiteral("Сохранить как..."), QKeySequence(), &TBooksForm::mSaveAsClick);
    mPrint = mkAction(QStringLiteral("mPrint"), QStringLiteral("Печать таблицы..."), QKeySequence(), &TBooksForm::mPrintClick);

    auto *buttons = new QVBoxLayout();
    auto *side = new QWidget(this);
    side->setObjectName(QStringLiteral("Panel2"));
    side->setFixedWidth(150);
    side->setLayout(buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto mkButton = [&](const QString &name, const QString &text, std::function<void()> f) {
        QPushButton *b = kit::NewColumnButton(side, buttons, name, text);
        b->setMinimumHeight(30);
        connect(b, &QPushButton::clicked, this, [this, f] { guarded(f); });
        return b;
    };
    cmdEdit = mkButton(QStringLiteral("cmdEdit"), QStringLiteral("Изменить"), [this] { acEditExecute(); });
    cmdNew = mkButton(QStringLiteral("cmdNew"), QStringLiteral("Добавить"), [this] { acNewExecute(); });
    cmdState = mkButton(QStringLiteral("cmdState"), QStringLiteral("Состояние"), [this] { acStateExecute(); });
    cmdDel = mkButton(QStringLiteral("cmdDel"), QStringLiteral("Удалить"), [this] { acDelExecute(); });
    buttons->addSpacing(12);
    BitBtn1 = mkButton(QStringLiteral("BitBtn1"), QStringLiteral("Печать"), [this] { BitBtn1Click(); });
    cmdFilter = mkButton(QStringLiteral("cmdFilter"), QStringLiteral("Фильтр"), [this] { cmdFilterClick(); });
    buttons->addStretch();
    cmdExit = mkButton(QStringLiteral("cmdExit"), QStringLiteral("Выход"), [this] { acExitExecute(); });
    root->addWidget(side);

    BookPopup = new QMenu(this);
    BookPopup->setObjectName(QStringLiteral("BookPopup"));
    BookPopup->addAction(acEdit);
    BookPopup->addAction(acNew);
    BookPopup->addAction(acState);
    BookPopup->addAction(acDel);
    BookPopup->addSeparator();
    BookPopup->addAction(mCopy);
    BookPopup->addAction(mSelectAll);
    BookPopup->addAction(mSaveAs);
    miExport = BookPopup->addMenu(QStringLiteral("Экспорт"));
    miExport->setObjectName(QStringLiteral("miExport"));
    miExportAll = BookPopup->addMenu(QStringLiteral("Экспорт выделенных"));
    miExportAll->setObjectName(QStringLiteral("miExportAll"));
    BookPopup->addSeparator();
    BookPopup->addAction(acViewSetup);
    BookPopup->addAction(mPrint);

    // Events.
    connect(TabControl1, &QTabBar::currentChanged, this, [this](int i) { guarded([&] { TabControl1Change(i); }); });
    connect(PageControl2, &QTabWidget::currentChanged, this, [this](int) { guarded([&] { PageControl2Change(); }); });
    connect(cmdRead, &QPushButton::clicked, this, [this] { guarded([&] { cmdReadClick(); }); });
    connect(JPGImage, &platform::widgets::TDBJPEGImage::DblClick, this, [this] { guarded([&] { JPGImageDblClick(); }); });
    connect(DBBooks, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { guarded([&] { ShowPopup(DBBooks->viewport()->mapToGlobal(p), true); }); });
    DBBooks->OnDblClick = [this](TDBGrid &) { guarded([&] { acEditExecute(); }); };
    DBBooks->OnSortMarkingChanged = [this](TDBGrid &) { guarded([&] { DBBooksSortMarkingChanged(); }); };
    DBBooks->OnColWidthsChanged = [this](TDBGrid &) { guarded([&] { DBBooksColWidthsChanged(); }); };
    DBBooks->OnColumnMoved = [this](TDBGrid &, int, int) { guarded([&] { DBBooksColumnMoved(); }); };
    kit::ColorListRows(*DBBooks, QStringLiteral("LColor"), [] { return G().Settings.OutBookColor; });
    dm->dsBAName->OnDataChange = [this](TDataSource &, TField *) { updateContentAuthorColumn(); };
    // The works grid rebuilds its columns when its list is read again; the rule applies anew.
    connect(DBContent->datasetModel(), &QAbstractItemModel::modelReset, this, [this] { updateContentAuthorColumn(); });
}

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
    g.FontName = str("FontName", font().family());
    g.FontSize = i("FontSize", font().pointSize());
    g.FontStyle = i("FontStyle", 0);
    s.OutFirst = b("OutFirst", true);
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

void TBooksForm::fillLetterTabs()
{
    kit::FillLetterTabs(TabControl1, *G().BDM->TMPQuery, kit::LetterTabsSql(QStringLiteral("Authors"), QStringLiteral("ShortName")));
}

void TBooksForm::fillExportMenus()
{
    TPlugRec *plugs = G().Plugs;
    const int n = int(TAPlugs_Count(plugs));
    miExport->clear();
    miExport->setEnabled(n > 0);
    miExportAll->clear();
    miExportAll->setEnabled(false);
    for (int i = 0; i < n; ++i) {
        if (plugs[i].Kind != kPlugKindBookExport)
            continue;
        const QString text = platform::plugin::plugDescription(plugs[i]);
        miExport->addAction(text, this, [this, i] { guarded([&] { ExportBook(i, false); }); });
        miExportAll->addAction(text, this, [this, i] { guarded([&] { ExportBook(i, true); }); });
        miExportAll->setEnabled(true);
    }
}

void TBooksForm::setCountLabel()
{
    TBDM *dm = G().BDM;
    const int count = dm->BookQuery->Active() ? dm->BookQuery->RecordCount() : 0;
    lblCount->setText(Msg(QStringLiteral("BCount")).arg(count));
    // The detail pages cannot be switched while the list is empty.
    PageControl2->tabBar()->setEnabled(count > 0);
}

QStringList TBooksForm::ListFieldNames() const { return kit::DataFieldNames(*G().BDM->BookQuery); }

bool TBooksForm::ReopenList(const QString *order)
{
    TBDM *dm = G().BDM;
    TQuery *q = dm->BookQuery;
    const QVariant id = q->Active() && !q->IsEmpty() ? q->FieldValue(QStringLiteral("ID")) : QVariant();
    const TSqlPart where = BuildBookWhere(G().Filter, G().FltrAllText);
    auto reopen = [&](const QString *orderLine) {
        dm->ReopenBookQuery([&] {
            q->Close();
            q->SQL[kWhereLine] = where.Sql;
            if (orderLine)
                q->SQL[kOrderLine] = *orderLine;
            kit::BindWhere(*q, where);
            q->Open();
        });
    };
    bool sorted = true;
    try {
        reopen(order);
    } catch (const EDatabaseError &e) {
        // An order the list cannot run (a stored layout naming a column the query cannot sort by)
        // must not keep the list closed: it opens unsorted and says why.
        if (q->SQL[kOrderLine]().trimmed().isEmpty())
            throw;
        const QString unsorted;
        reopen(&unsorted);
        DBBooks->SetSortMarks({});
        platform::ui().error(this, Msg(QStringLiteral("BSortFailed")) + QLatin1Char('\n') + e.message());
        sorted = false;
    }
    if (!id.isNull())
        q->Locate(QStringLiteral("ID"), id);
    return sorted;
}

void TBooksForm::ApplyFilter()
{
    platform::widgets::ColumnEventsDetached detach(*DBBooks);
    bool any = false;
    BuildBookWhere(G().Filter, G().FltrAllText, &any);
    if (any) {
        Panel6->setText(Msg(QStringLiteral("MFltOn")));
    } else {
        const QSignalBlocker block(TabControl1);
        TabControl1->setCurrentIndex(0);
        Panel6->setText(Msg(QStringLiteral("MFltOff")));
    }
    ReopenList();
    setCountLabel();
    applyRatingColumn();
}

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
    platform::Settings st;
    Layout = kit::LoadLayout(st.store(), BookLayoutNames(), Msg(QStringLiteral("BookGS")), Language->Separator(),
                             kit::LayoutFieldsOf(*G().BDM->BookQuery));
    for (int i = 0; i < 6; ++i) {
        // A zero width (a hidden author column stored as such) would leave an empty stub column.
        const int w = st.ReadInteger(QStringLiteral("DBContentCol%1").arg(i), DBContent->columnWidth(i));
        if (w > 0)
            DBContent->setColumnWidth(i, w);
    }
    ContentAuthorWidth = DBContent->columnWidth(1);
    updateContentAuthorColumn();
}

void TBooksForm::SaveGridSettings()
{
    Layout.RowHeight = DBBooks->RowHeight();
    Layout.AutoFit = DBBooks->AutoFitColWidths();
    platform::Settings st;
    kit::SaveLayout(st.store(), BookLayoutNames(), Layout);
    for (int i = 0; i < DBContent->ColumnCount() && i < 6; ++i)
        st.WriteInteger(QStringLiteral("DBContentCol%1").arg(i), i == 1 ? ContentAuthorWidth : DBContent->columnWidth(i));
}

void TBooksForm::ApplyGridSettings()
{
    TBDM *dm = G().BDM;
    DBBooks->SetRowHeight(Layout.RowHeight);
    DBBooks->SetAutoFitColWidths(Layout.AutoFit);
    platform::widgets::ColumnEventsDetached detach(*DBBooks);
    TQuery *q = dm->BookQuery;
    const QString order = OrderByFromRanks(Layout.Records, ListFieldNames());
    const bool sorted = ReopenList(&order);
    // Field order, widths and visibility from the records.
    kit::ApplyLayoutToFields(Layout, *q);
    DBBooks->ApplyColumnWidths();
    if (sorted)
        kit::ShowLayoutSortMarks(*DBBooks, Layout);
    applyRatingColumn();
    setCountLabel();
}

void TBooksForm::DBBooksSortMarkingChanged()
{
    const QString order = OrderByFromMarks(DBBooks->SortMarking().marks(), Layout.Records, ListFieldNames());
    ReopenList(&order);
}

void TBooksForm::DBBooksColWidthsChanged()
{
    if (!isVisible() || !isActiveWindow())
        return;
    kit::TakeColumnWidths(*DBBooks, Layout.Records);
    SaveGridSettings();
}

void TBooksForm::DBBooksColumnMoved()
{
    if (!isVisible() || !isActiveWindow())
        return;
    kit::TakeColumnOrder(*DBBooks, Layout.Records);
    SaveGridSettings();
}

void TBooksForm::acViewSetupExecute()
{
    Layout.RowHeight = DBBooks->RowHeight();
    Layout.OutFirst = G().Settings.OutFirst;
    kit::TfrmGridSetup dlg(Layout, this, LanguageFile(), kit::TGridSetupStyle{true, false});
    if (dlg.exec() != QDialog::Accepted)
        return;
    DBBooks->SetAutoFitColWidths(Layout.AutoFit);
    DBBooks->SetRowHeight(Layout.RowHeight);
    SaveGridSettings();
    ApplyGridSettings();
}

void TBooksForm::TabControl1Change(int index)
{
    TLeafGlobals &g = G();
    g.Filter.Author.CondText = index <= 0 ? g.FltrAllText : TabControl1->tabText(index);
    g.Filter.Author.Negate = false;
    if (FilterForm)
        FilterForm->ShowAuthor(g.Filter.Author.CondText);
    ApplyFilter();
}

void TBooksForm::PageControl2Change()
{
    TBDM *dm = G().BDM;
    if (PageControl2->currentWidget() == TabSheet2 && PageControl2->isVisibleTo(this)) {
        dm->ContentsActive = true;
        dm->tblBooksAfterScroll();
    } else {
        dm->ContentsActive = false;
    }
}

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
    const bool single = dm->tblBAName->RecordCount() == 1;
    if (single) {
        if (!DBContent->isColumnHidden(col)) {
            if (DBContent->columnWidth(col) >= least)
                ContentAuthorWidth = DBContent->columnWidth(col);
            DBContent->setColumnHidden(col, true);
        }
        return;
    }
    if (DBContent->isColumnHidden(col))
        DBContent->setColumnHidden(col, false);
    if (DBContent->columnWidth(col) < least) {
        if (ContentAuthorWidth < least)
            ContentAuthorWidth = DBContent->charsToPixels(DBContent->ColumnField(col)->displayWidthChars());
        DBContent->setColumnWidth(col, ContentAuthorWidth);
    }
}

void TBooksForm::acNewExecute()
{
    TBDM *dm = G().BDM;
    // Whatever happens in the editor, the book table follows the list again afterwards and the
    // flags are back.
    struct NewBookScope {
        TBDM *dm;
        bool contents;
        explicit NewBookScope(TBDM *d) : dm(d), contents(d->ContentsActive)
        {
            dm->ContentsActive = false;
            G().NewBookMode = true;
            dm->tblBooks->SetMasterSource(nullptr);
            dm->tblBooks->MasterFields = QString();
        }
        ~NewBookScope()
        {
            dm->ContentsActive = false;
            G().NewBookMode = false;
            try {
                if (dm->tblBooks->State() == platform::db::dsEdit || dm->tblBooks->State() == platform::db::dsInsert)
                    dm->tblBooks->Cancel();
                dm->tblBooks->SetMasterSource(dm->dsQuery);
                dm->tblBooks->MasterFields = QStringLiteral("ID");
            } catch (...) {
            }
            dm->ContentsActive = contents;
        }
    } scope(dm);
    TTable *books = dm->tblBooks;
    books->Append();
    books->FieldByName(QStringLiteral("StateID"))->SetValue(kit::NewItemState(*dm->Sess_book, G().Settings.DefaultBookState));
    books->Post();
    dm->ContentsActive = true;
    dm->tblBooksAfterScroll();
    runBookEditor();
    setCountLabel();
}

void TBooksForm::acEditExecute()
{
    TBDM *dm = G().BDM;
    if (!dm->BookQuery->Active() || dm->BookQuery->IsEmpty())
        return;
    struct ContentsScope {
        TBDM *dm;
        bool contents;
        ~ContentsScope() { dm->ContentsActive = contents; }
    } scope{dm, dm->ContentsActive};
    if (!dm->ContentsActive) {
        dm->ContentsActive = true;
        dm->tblBooksAfterScroll();
    }
    runBookEditor();
}

void TBooksForm::runBookEditor()
{
    if (Preview)
        Preview->hide();
    {
        TEdBookForm editor(this);
        editor.setFont(font());
        editor.exec();
    }
    // The editor keeps the works columns' widths; the works page takes them again.
    platform::Settings st;
    for (int i = 0; i < DBContent->ColumnCount() && i < 6; ++i) {
        const int w = st.ReadInteger(QStringLiteral("DBContentCol%1").arg(i), DBContent->columnWidth(i));
        if (w > 0)
            DBContent->setColumnWidth(i, w);
    }
    if (st.ReadInteger(QStringLiteral("DBContentCol1"), 0) > 0)
        ContentAuthorWidth = st.ReadInteger(QStringLiteral("DBContentCol1"), 0);
    updateContentAuthorColumn();
    if (Preview)
        Preview->show();
}

void TBooksForm::acDelExecute()
{
    TBDM *dm = G().BDM;
    if (!dm->BookQuery->Active() || dm->BookQuery->IsEmpty())
        return;
    const QString title = dm->BookQuery->FieldValue(QStringLiteral("Title")).toString();
    const unsigned answer = platform::ui().message(this, Msg(QStringLiteral("DEL1")) + QStringLiteral(" '") + title + QLatin1Char('\''),
                                                   platform::MsgIcon::Question, platform::BtnOk | platform::BtnCancel,
                                                   Msg(QStringLiteral("DEL2")));
    if (answer != platform::BtnOk)
        return;
    platform::widgets::ColumnEventsDetached detach(*DBBooks);
    dm->DeleteBook();
    ReopenList();
    setCountLabel();
}

void TBooksForm::acStateExecute()
{
    TBDM *dm = G().BDM;
    if (!dm->BookQuery->Active() || dm->BookQuery->IsEmpty())
        return;
    TStateForm dlg(this);
    dlg.exec();
}

void TBooksForm::acExitExecute()
{
    close();
}

void TBooksForm::cmdFilterClick()
{
    kit::ToggleFilterWindow(cmdFilter, G().FilterShown, FilterForm, this, Msg(QStringLiteral("CFltOn")),
                            Msg(QStringLiteral("CFltOff")), [this] { ApplyFilter(); });
}

void TBooksForm::cmdReadClick()
{
    OpenBookFile(dbPath->text(), G().Settings.BookFiles, G().Settings.BookReader);
}

void TBooksForm::BitBtn1Click()
{
    PrintBookList(this, *Language);
}

void TBooksForm::ExportBook(int plugIndex, bool selected)
{
    ExportFromList(this, DBBooks, plugIndex, selected, *Language);
}

void TBooksForm::mCopyClick() { kit::CopyFocused(this, DBBooks); }

void TBooksForm::mSelectAllClick() { kit::SelectAllFocused(this, DBBooks); }

void TBooksForm::mSaveAsClick() { kit::SaveFocusedAs(this, DBBooks, QStringLiteral("books")); }

void TBooksForm::mPrintClick() { kit::PrintListGrid(DBBooks, windowTitle(), Msg(QStringLiteral("BPrintFooter")), this); }

void TBooksForm::ShowPopup(const QPoint &globalPos, bool rightButton)
{
    miExportAll->setEnabled(rightButton && DBBooks->SelectedCount() > 1);
    BookPopup->popup(globalPos);
}

void TBooksForm::JPGImageDblClick()
{
    if (Preview && Preview->isVisible()) {
        Preview->hide();
        return;
    }
    kit::TfrmPreview::ShowPicture(Preview, kit::TPreviewOptions(), this, G().BDM->dsBook);
}

void TBooksForm::closeEvent(QCloseEvent *event)
{
    guarded([this] { SaveGridSettings(); });
    if (Preview)
        Preview->close();
    event->accept();
}

void TBooksForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (Preview)
        Preview->Bind(G().BDM->dsBook);
}

} // namespace leaf
