/*
 * The video catalogue's main window is built on kit::TListFrame, and frameSetup describes it to
 * the frame: the cassette list and its statement, filter, colours, new-row values, editor,
 * lending, deletion, preview and report. The constructor builds the frame and binds the frame's
 * actions to this window's names. It then loads the settings, sets up the detail pages and
 * translates the texts. After that it resets the filter, loads the grid layout, fills the letter
 * tabs and syncs the contents page. The settings must be loaded before the pages are set up, and
 * the "all" text must be set before the filter is reset, because each later step reads what the
 * earlier one set.
 */
#include "video/UVideo.h"

#include "catalogs/SettingsCatalogue.h"
#include "kit/catalogue/CatalogueLife.h"
#include "kit/controls/Guard.h"
#include "kit/lending/Lending.h"
#include "kit/listwindow/ListWidgets.h"
#include "kit/listwindow/ListWindow.h"
#include "kit/catalogue/RowsGone.h"
#include "platform/core/Settings.h"
#include "platform/core/WindowPlacement.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBImage.h"
#include "video/DataModule.h"
#include "video/UFilter.h"
#include "video/UMyVar.h"
#include "video/UState.h"
#include "video/VideoLogic.h"
#include "video/VideoReport.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace reel {

using namespace platform::db;

namespace {

// Called twice: once with form set to nullptr when the first statement is set on a data module
// still being built, and once from the constructor's base initializer. Only the second call binds
// a filter to the window's Filter record.
kit::TListFrameSetup frameSetup(TVideoForm *form, TVDM *dm)
{
    kit::TListFrameSetup s;
    s.ObjectName = QStringLiteral("VideoForm");
    s.Title = QStringLiteral("Видео");
    s.Section = QStringLiteral("MainVideo");
    s.LanguageFile = [] { return LanguageFile(); };
    s.Font = [](const QFont &f) { return UserFont(f); };
    s.Actions = {QStringLiteral("acEdit"),  QStringLiteral("acNew"),    QStringLiteral("acState"),
                 QStringLiteral("acDel"),   QStringLiteral("acPrint"),  QStringLiteral("acFilter"),
                 QStringLiteral("acExit"),  QStringLiteral("acGridSetup"), QStringLiteral("N9"),
                 QStringLiteral("popMain"), QStringLiteral("Вид ..."),  QStringLiteral("Печать ...")};
    s.PrintButton = QStringLiteral("BitBtn1");
    s.PrintBeforeFilter = true;
    s.DeleteBeforeNew = true;
    s.ButtonWidth = 110;
    s.CatalogText = QStringLiteral("Каталог видеокассет");
    s.CountText = QStringLiteral("Количество кассет  -  ");
    s.List = dm->VideoQuery;
    s.Statement = VideoListStatement();
    s.ListSource = dm->dsQuery;
    s.KeyField = QStringLiteral("ID");
    s.NameField = QStringLiteral("Name");
    if (form) // none yet while the first statement is set
        s.Filter = kit::TListFilter(VideoFilterTable(), form->Filter, G().FltrAllText);
    s.LineColorField = QStringLiteral("LineColor");
    s.OutColor = [] { return G().Settings.OutVideoColor; };
    s.OutFirst = [] { return G().Settings.OutFirst; };
    s.PagesNeedRows = true;
    s.LayoutNames = &VideoLayoutNames();
    s.OrderFields = &VideoOrderFields;
    s.LayoutKey = QStringLiteral("VideoGS");
    s.ItemTable = dm->tblCassette;
    // A new cassette gets the largest all-digit number plus one, padded. For example, a maximum of
    // 41 gives "42" with spaces in front. If the query fails or no digit-only number exists,
    // Number is left out. StateID always comes from the default video state setting.
    s.NewValues = [dm] {
        QVariantMap values;
        try {
            const QString number = NextCassetteNumber(dm->Sess_video->SelectValue(MaxNumberSql()));
            if (!number.isEmpty())
                values.insert(QStringLiteral("Number"), number);
        } catch (const EDatabaseError &) {
            // the cassette is still created
        }
        values.insert(QStringLiteral("StateID"), kit::NewItemState(*dm->Sess_video, G().Settings.DefaultVideoState));
        return values;
    };
    // The static editor is read at call time, so an editor installed after the window is built is
    // still used.
    s.Editor = [] { return TVideoForm::CassetteEditor(); };
    s.ContentsActive = &dm->ContentsActive;
    s.LoadContents = [dm] { dm->tblCassetteAfterScroll(); };
    s.NotYetKey = QStringLiteral("BNotYet");
    // Lending opens the state dialog modally over the given owner and waits until it closes.
    s.Lending = [](QWidget *owner) {
        TStateForm dlg(owner);
        dlg.exec();
    };
    s.DeleteQuestionKey = QStringLiteral("VDEL1");
    s.DeleteTitleKey = QStringLiteral("VDEL2");
    s.DeleteQuestionEnd = QStringLiteral("'");
    // The cassette's ID and its InfoID are both passed on, so the data module can remove the
    // cassette together with its info row.
    s.DeleteItem = [dm](qint64 id, qint64 infoId) { dm->DeleteCassette(id, infoId); };
    s.PictureSource = dm->dsCassette;
    s.PictureField = QStringLiteral("Image");
    s.PreviewOptions = kit::TPreviewOption::OnPanel | kit::TPreviewOption::KeepsPosition;
    s.Report = [](QWidget *owner, const std::function<QVariant(const QString &)> &value) { ShowVideoReport(owner, value); };
    s.ReportSection = QStringLiteral("VideoReport");
    s.ReportNames = {QStringLiteral("repoTitle"), QStringLiteral("VTitle"),    QStringLiteral("Number"),
                     QStringLiteral("VState"),    QStringLiteral("Publisher"), QStringLiteral("repoTotal"),
                     QStringLiteral("VMedia"),    QStringLiteral("VSerie"),    QStringLiteral("repoPages"),
                     QStringLiteral("VType")};
    s.SaveAsName = QStringLiteral("video");
    s.PrintFooterKey = QStringLiteral("VPrintFooter");
    return s;
}

} // namespace

// A function-local static shared by every window: it stays empty until the build assigns an
// editor.
std::function<void(QWidget *)> &TVideoForm::CassetteEditor()
{
    static std::function<void(QWidget *)> editor;
    return editor;
}

// The stored "overdue first" choice is passed in here, because the settings have not been loaded
// into G() yet when this runs.
void TVideoForm::FirstListStatement(TVDM &dm)
{
    SetFirstListStatement(frameSetup(nullptr, &dm), StoredOutFirst());
}

// The frame keeps the setup made in the base initializer. Everything below runs after BuildFrame,
// because the frame's widgets and actions only exist from that point.
TVideoForm::TVideoForm(QWidget *parent) : kit::TListFrame(parent, frameSetup(this, G().VDM))
{
    TReelGlobals &g = G();
    TVDM *dm = g.VDM;
    BuildFrame();
    // Aliases of the frame's own objects, so that the language file's keys and this window's code
    // can refer to them by these names.
    BitBtn1 = PrintButton;
    acEdit = EditAction, acNew = NewAction, acState = StateAction, acDel = DeleteAction, acPrint = PrintAction;
    acFilter = FilterAction, acExit = ExitAction, acGridSetup = GridSetupAction, N9 = PrintListAction;
    popMain = Popup;
    // Must come before the next two lines, which read ShowAddVideoInfo and the per-page flags that
    // this call loads.
    LoadSettings();
    PageControl1->setVisible(g.Settings.ShowAddVideoInfo);
    // One visibility flag for each of the five pages in BuildPages order; the third page is always
    // hidden.
    kit::SetupDetailPages(PageControl1,
                          {g.Settings.VideoInfo, g.Settings.VideoContent, false, g.Settings.VideoNote, g.Settings.VideoPlace},
                          2);
    TranslateFrame();
    // The "all" text is translated first because both the reset filter and the frame's filter
    // compare against it.
    g.FltrAllText = Msg(QStringLiteral("FltrAll"));
    ResetVideoFilter(Filter, g.FltrAllText, false);
    g.FilterShown = false;
    Panel5->setText(Msg(QStringLiteral("MFltOff")));
    // Registers this window with the data module; the destructor undoes this through
    // ForgetMainWindow.
    dm->MainWindow = this;
    // Whenever the data module reports deleted rows, the list is reopened and recounted.
    kit::FollowDeletes(dm->RowsDeleted, this, [this] { ReopenAndCount(); });
    // Each group of steps below is run through its own Guarded call, separately from the next
    // group. The grid settings are loaded before overdue cassettes are put first, and both happen
    // before the layout is applied.
    kit::Guarded(this, [&] {
        LoadGridSettings();
        PutOverdueFirst();
        ApplyGridSettings();
    });
    // The list as it opens holds every cassette: the tabs are made from its rows.
    kit::Guarded(this, [&] { kit::FillLetterTabsFromRows(TabControl1, *dm->VideoQuery, QStringLiteral("Name")); });
    // Sets ContentsActive to match the page that is shown when the window opens.
    kit::Guarded(this, [&] { PageControl1Change(); });
    RefreshCount();
    platform::attachPlacement(this, QStringLiteral("VMain"));
}

TVideoForm::~TVideoForm()
{
    // FilterForm is a QPointer, so it is null if the filter window is already gone, and deleting
    // null does nothing.
    delete FilterForm;
    kit::ForgetMainWindow(G().VDM, this);
}

// Builds the five detail pages of the current cassette. The name, number, publisher and type come
// from the list's row through dsQuery. The year and the picture come from the cassette table
// through dsCassette.
void TVideoForm::BuildPages()
{
    TVDM *dm = G().VDM;
    TabSheet1 = new QWidget();
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    {
        auto *h = new QHBoxLayout(TabSheet1);
        auto *form = new QFormLayout();
        form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
        form->addRow(kit::NewNamedLabel(TabSheet1, QStringLiteral("lblName"), QStringLiteral("Название:")),
                     kit::NewFieldText(TabSheet1, dm->dsQuery, QStringLiteral("Name")));
        form->addRow(kit::NewNamedLabel(TabSheet1, QStringLiteral("lblNumber"), QStringLiteral("Номер:")),
                     kit::NewFieldText(TabSheet1, dm->dsQuery, QStringLiteral("Number")));
        form->addRow(kit::NewNamedLabel(TabSheet1, QStringLiteral("lblPublisher"), QStringLiteral("Издатель:")),
                     kit::NewFieldText(TabSheet1, dm->dsQuery, QStringLiteral("Publisher")));
        form->addRow(kit::NewNamedLabel(TabSheet1, QStringLiteral("lblYear"), QStringLiteral("Год:")),
                     kit::NewFieldText(TabSheet1, dm->dsCassette, QStringLiteral("Year")));
        form->addRow(kit::NewNamedLabel(TabSheet1, QStringLiteral("lblType"), QStringLiteral("Носитель:")),
                     kit::NewFieldText(TabSheet1, dm->dsQuery, QStringLiteral("Type")));
        h->addLayout(form, 3);
        DBJPEGImage1 = new platform::widgets::TDBJPEGImage(TabSheet1);
        DBJPEGImage1->setObjectName(QStringLiteral("DBJPEGImage1"));
        DBJPEGImage1->Stretch = true;
        DBJPEGImage1->setMinimumSize(110, 140);
        DBJPEGImage1->SetDataSource(dm->dsCassette);
        DBJPEGImage1->SetDataField(QStringLiteral("Image"));
        h->addWidget(DBJPEGImage1, 1);
    }
    PageControl1->addTab(TabSheet1, QStringLiteral("Подробности"));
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
    // The third page has no title and no content; SetupDetailPages is always given false for it.
    PageControl1->addTab(TabSheet3, QString());
    TabSheet4 = new QWidget();
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    DBNote = kit::NewNotePage(TabSheet4, dm->dsInfo, QStringLiteral("Info"));
    PageControl1->addTab(TabSheet4, QStringLiteral("Примечания"));
    TabSheet5 = new QWidget();
    TabSheet5->setObjectName(QStringLiteral("TabSheet5"));
    {
        auto *v = new QVBoxLayout(TabSheet5);
        DBPlaces = kit::NewDetailGrid(TabSheet5, QStringLiteral("DBPlaces"), dm->dsPlaces);
        v->addWidget(DBPlaces);
    }
    PageControl1->addTab(TabSheet5, QStringLiteral("Местоположение"));
}

// Reads the options, using the defaults shown when a key is missing. DefaultVideoState is read
// through the settings catalogue's reader rather than with a default of its own, and the
// out-of-date row colour defaults to 255.
void TVideoForm::LoadSettings()
{
    TReelGlobals &g = G();
    TVideoSettings &s = g.Settings;
    platform::Settings st;
    auto b = [&](const char *n, bool d) { return st.ReadBool(QLatin1String(n), d); };
    auto i = [&](const char *n, int d) { return st.ReadInteger(QLatin1String(n), d); };
    s.VideoInfo = b("VideoInfo", true);
    s.VideoContent = b("VideoContent", true);
    s.VideoNote = b("VideoNote", true);
    s.VideoPlace = b("VideoPlace", true);
    s.AddQuery = b("AddQuery", true);
    s.AddEmpty = b("AddEmpty", true);
    s.ShowAddVideoInfo = b("ShowAddVideoInfo", true);
    s.DefaultVideoState = catalogs::readInteger(st, QStringLiteral("DefaultVideoState"));
    s.OutVideoColor = i("OutVideoColor", 255);
    s.AddSprQuery = b("AddSprQuery", true);
    s.OutFirst = StoredOutFirst();
    g.FontName = st.ReadString(QStringLiteral("FontName"), QStringLiteral("Arial"));
    g.FontSize = i("FontSize", 8);
    g.FontStyle = i("FontStyle", 0);
}

// Only AddQuery is written back; every other option here is read but not written.
void TVideoForm::SaveSettings()
{
    platform::Settings st;
    st.WriteBool(QStringLiteral("AddQuery"), G().Settings.AddQuery);
}

// Tab 0 clears the name condition. Any other tab filters to names beginning with that tab's text,
// taken literally, so a tab "%" matches a leading % and not any text. Negation is always turned
// off. An open filter window is shown the new name condition before the filter is applied.
void TVideoForm::TabControl1Change(int index)
{
    if (index > 0) {
        Filter.BeginsWith = true;
        Filter.Name.CondText = TabControl1->tabText(index);
        Filter.Name.Literal = true; // the tab's character itself, also % or _
    } else {
        Filter.Name.CondText.clear();
        Filter.Name.Literal = false;
    }
    Filter.Name.Negate = false;
    if (FilterForm)
        FilterForm->ShowCondition(&TVideoFltRec::Name, Filter);
    ApplyFilter();
}

void TVideoForm::PageControl1Change()
{
    TVDM *dm = G().VDM;
    // Contents are loaded only when the contents page is current and the page control is shown at
    // all (ShowAddVideoInfo). In that case they are loaded at once for the current cassette, and
    // otherwise loading is switched off.
    if (PageControl1->currentWidget() == TabSheet2 && PageControl1->isVisibleTo(this)) {
        dm->ContentsActive = true;
        dm->tblCassetteAfterScroll();
    } else {
        dm->ContentsActive = false;
    }
}

void TVideoForm::cmdFilterClick()
{
    // The filter window is created lazily from the current Filter, and FilterShown tracks whether
    // it is open.
    ToggleFilter(FilterForm, G().FilterShown, [this] { return new TfrmFilterV(this, Filter); }, Filter);
}

} // namespace reel
