/*
 * The audio catalogue's main window, built on the kit's list frame. frameSetup gives the frame
 * this catalogue's query, fields, actions, texts and the callbacks into the data module, and the
 * constructor then builds the frame and wires up the letter tabs, the filter, deletions and the
 * detail pages. The letter tabs and the filter window share Filter.Band: a tab click writes it,
 * the filter window shows it, and ShowFilterOnTabs reads it back into the tabs. PageControl1Change
 * sets the data module's ContentsActive, so the track list is loaded only while the Contents page
 * is shown. LoadSettings reads the stored settings into the globals once, and SaveSettings writes
 * back only AddQuery.
 */
#include "cd/UCD.h"

#include "catalogs/SettingsCatalogue.h"
#include "cd/CdLogic.h"
#include "cd/CdReport.h"
#include "cd/DataModule.h"
#include "cd/UEditCD.h"
#include "cd/UFilter.h"
#include "cd/UMyVar.h"
#include "cd/UState.h"
#include "kit/catalogue/CatalogueData.h"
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

#include <QFormLayout>
#include <QPushButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace disc {

using namespace platform::db;

namespace {

// Called twice. FirstListStatement calls it with a null form, where only the list statement
// matters. The constructor calls it with the window, which also gives the list its filter.
kit::TListFrameSetup frameSetup(TCDForm *form, TCDDM *dm)
{
    kit::TListFrameSetup s;
    s.ObjectName = QStringLiteral("CDForm");
    s.Title = QStringLiteral("Аудио");
    s.Section = QStringLiteral("CDMain");
    s.LanguageFile = [] { return LanguageFile(); };
    s.Font = [](const QFont &f) { return UserFont(f); };
    s.Actions = {QStringLiteral("aEdit"),       QStringLiteral("aNew"),   QStringLiteral("aState"),
                 QStringLiteral("aDelete"),     QStringLiteral("aPrint"), QStringLiteral("aFilter"),
                 QStringLiteral("aClose"),      QStringLiteral("aGridSetup"), QStringLiteral("N6"),
                 QStringLiteral("PopupMenu1"),  QStringLiteral("Вид..."), QStringLiteral("Печать")};
    s.PrintButton = QStringLiteral("cmdPrint");
    s.CatalogText = QStringLiteral("Фонотека");
    s.CountText = QStringLiteral("    Количество  -  ");
    s.List = dm->MainQuery;
    s.Statement = CdListStatement();
    s.ListSource = dm->dsCD;
    s.KeyField = QStringLiteral("DiscID");
    s.NameField = QStringLiteral("Name");
    if (form) // none yet while the first statement is set
        s.Filter = kit::TListFilter(CdFilterTable(), form->Filter, G().FltrAllText);
    s.LineColorField = QStringLiteral("LColor");
    s.OutColor = [] { return G().Settings.OutAudioColor; };
    s.OutFirst = [] { return G().Settings.OutFirst; };
    s.LayoutNames = &CdLayoutNames();
    s.OrderFields = &CdOrderFields;
    s.LayoutKey = QStringLiteral("AudioGS");
    s.SortErrorKey = QStringLiteral("SortMark");
    s.ItemTable = dm->tblDisc;
    // A new disc gets its DiscNum from kit::NextNumber applied to the value that MaxDiscNumberSql
    // selects, and its StateID from kit::NewItemState with the configured default state.
    s.NewValues = [dm] {
        return QVariantMap{{QStringLiteral("DiscNum"), kit::NextNumber(dm->Sess_cd->SelectValue(MaxDiscNumberSql()))},
                           {QStringLiteral("StateID"), kit::NewItemState(*dm->Sess_cd, G().Settings.DefaultCDState)}};
    };
    s.Editor = [] { return std::function<void(QWidget *)>(EditDisc); };
    s.ContentsActive = &dm->ContentsActive;
    // Loading contents reuses the disc table's scroll handler, which fills the track list only
    // while ContentsActive is set.
    s.LoadContents = [dm] { dm->tblDiscAfterScroll(); };
    s.Lending = [](QWidget *owner) {
        TStateForm dlg(owner);
        dlg.exec();
    };
    s.DeleteQuestionKey = QStringLiteral("CDEL1");
    s.DeleteTitleKey = QStringLiteral("CDEL2");
    s.DeleteQuestionEnd = QStringLiteral("' ?");
    // The frame passes the disc's id and the id of its info row; the note lives in that row, so it
    // is deleted with the disc.
    s.DeleteItem = [dm](qint64 id, qint64 infoId) { dm->DeleteDisc(id, infoId); };
    s.PictureSource = dm->dsDisc;
    s.PictureField = QStringLiteral("Cover");
    s.PreviewInLanguage = true;
    s.Report = [](QWidget *owner, const std::function<QVariant(const QString &)> &value) { ShowCdReport(owner, value); };
    s.ReportSection = QStringLiteral("CDReport");
    s.ReportNames = {QStringLiteral("repoTitle"), QStringLiteral("cdNumber"), QStringLiteral("cdBand"),
                     QStringLiteral("cdName"),    QStringLiteral("cdGenre"),  QStringLiteral("cdState"),
                     QStringLiteral("repoPages")};
    s.SaveAsName = QStringLiteral("cd");
    s.PrintFooterKey = QStringLiteral("CPrintFooter");
    return s;
}

} // namespace

void TCDForm::FirstListStatement(TCDDM &dm)
{
    // Runs before any window exists. It reads the out-first choice with StoredOutFirst, not from
    // G().Settings, because LoadSettings fills the settings only later, in the constructor.
    SetFirstListStatement(frameSetup(nullptr, &dm), StoredOutFirst());
}

// The order of these steps matters. LoadSettings must run before the page control's visibility and
// pages are set from the settings. FltrAllText must be set before ResetCdFilter and before any tab
// click compares against it.
TCDForm::TCDForm(QWidget *parent) : kit::TListFrame(parent, frameSetup(this, G().CDDM))
{
    TDiscGlobals &g = G();
    TCDDM *dm = g.CDDM;
    BuildFrame();
    cmdPrint = PrintButton;
    aEdit = EditAction, aNew = NewAction, aState = StateAction, aDelete = DeleteAction, aFilter = FilterAction;
    aPrint = PrintAction, aClose = ExitAction, aGridSetup = GridSetupAction, N6 = PrintListAction;
    PopupMenu1 = Popup;
    LoadSettings();
    TranslateFrame();
    // Stays false until PageControl1Change at the end of the constructor decides it from the
    // current page.
    dm->ContentsActive = false;
    // Each step that reads the database runs under kit::Guarded, which catches the error, so one
    // failing step does not stop the rest of the window being built.
    kit::Guarded(this, [&] { RefreshLetterTabs(); });
    g.FilterShown = false;
    PageControl1->setVisible(g.Settings.ShowAddCDInfo);
    kit::SetupDetailPages(PageControl1, {g.Settings.CDInfo, g.Settings.CDContent, g.Settings.CDNote}, 3);
    // FltrAllText is the band condition that means every band. Both the letter tabs and the filter
    // window compare against it.
    g.FltrAllText = Msg(QStringLiteral("FltrAll"));
    ResetCdFilter(Filter, g.FltrAllText);
    Panel5->setText(Msg(QStringLiteral("MFltOff")));
    dm->MainWindow = this;
    // Whenever the data module reports that bands were added, renamed or deleted, the letter tabs
    // are rebuilt.
    connect(dm, &TCDDM::BandsListChanged, this, [this] { kit::Guarded(this, [&] { RefreshLetterTabs(); }); });
    // After any delete made in the reference lists, the disc list is reopened and counted again.
    kit::FollowDeletes(dm->RowsDeleted, this, [this] { ReopenAndCount(); });
    kit::Guarded(this, [&] {
        LoadGridSettings();
        PutOverdueFirst();
        ApplyGridSettings();
    });
    // This returns early when the disc table is closed or empty, and ContentsActive then keeps the
    // false set above.
    kit::Guarded(this, [&] { PageControl1Change(); });
    RefreshCount();
    platform::attachPlacement(this, QStringLiteral("CDMain"));
}

TCDForm::~TCDForm()
{
    // FilterForm is a QPointer, so once the filter window has closed this deletes null and does
    // nothing.
    delete FilterForm;
    kit::ForgetMainWindow(G().CDDM, this);
}

void TCDForm::RefreshLetterTabs()
{
    // The letters come from the Band column of the Bands table.
    kit::RefillLetterTabs(TabControl1, *G().CDDM->Sess_cd, kit::LetterTabsSql(QStringLiteral("Bands"), QStringLiteral("Band")));
}

void TCDForm::BuildPages()
{
    TCDDM *dm = G().CDDM;
    TabSheet1 = new QWidget();
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    {
        auto *h = new QHBoxLayout(TabSheet1);
        auto *form = new QFormLayout();
        form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
        // Each row is: the label's object name, its text, the data source and the field. Publisher
        // is read from dsCD, the list's query; every other row is read from dsDisc.
        const std::tuple<const char *, const char *, TDataSource *, const char *> rows[] = {
            {"lblNumber", "Номер:", dm->dsDisc, "DiscNum"},  {"lblName", "Название:", dm->dsDisc, "Name"},
            {"lblPublisher", "Издатель:", dm->dsCD, "Publisher"}, {"lblYear", "Год:", dm->dsDisc, "Year"},
            {"lblTime", "Время:", dm->dsDisc, "Time"},      {"lblCDDBSN", "CDDB ID:", dm->dsDisc, "CDDBSN"},
            {"lblType", "Тип носителя:", dm->dsDisc, "SType"}};
        for (const auto &[name, text, src, fieldName] : rows)
            form->addRow(kit::NewNamedLabel(TabSheet1, QLatin1String(name), QString::fromUtf8(text)),
                         kit::NewFieldText(TabSheet1, src, QLatin1String(fieldName)));
        // The fields get stretch 3 and the cover 1, so the fields take three quarters of any extra
        // width.
        h->addLayout(form, 3);
        DBJPEGImage1 = new platform::widgets::TDBJPEGImage(TabSheet1);
        DBJPEGImage1->setObjectName(QStringLiteral("DBJPEGImage1"));
        DBJPEGImage1->Stretch = true;
        DBJPEGImage1->setMinimumSize(140, 140);
        DBJPEGImage1->SetDataSource(dm->dsDisc);
        DBJPEGImage1->SetDataField(QStringLiteral("Cover"));
        h->addWidget(DBJPEGImage1, 1);
    }
    PageControl1->addTab(TabSheet1, QStringLiteral("Подробности"));
    TabSheet2 = new QWidget();
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    {
        auto *v = new QVBoxLayout(TabSheet2);
        DBGrid2 = kit::NewDetailGrid(TabSheet2, QStringLiteral("DBGrid2"), dm->dsCont);
        v->addWidget(DBGrid2);
    }
    PageControl1->addTab(TabSheet2, QStringLiteral("Содержание"));
    TabSheet3 = new QWidget();
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    {
        auto *v = new QVBoxLayout(TabSheet3);
        DBNote = new platform::widgets::TDBRichView(TabSheet3);
        DBNote->setObjectName(QStringLiteral("DBNote"));
        DBNote->SetDataSource(dm->dsInfo);
        DBNote->SetDataField(QStringLiteral("Info"));
        v->addWidget(DBNote);
    }
    PageControl1->addTab(TabSheet3, QStringLiteral("Примечания"));
    // Stands in when every page is switched off.
    TabSheetNone = new QWidget();
    TabSheetNone->setObjectName(QStringLiteral("TabSheetNone"));
    PageControl1->addTab(TabSheetNone, QString());
}

void TCDForm::LoadSettings()
{
    TDiscGlobals &g = G();
    TCdSettings &s = g.Settings;
    platform::Settings st;
    // Each lambda reads a setting with a default value. str also cuts the stored text to 255
    // characters.
    auto b = [&](const char *n, bool d) { return st.ReadBool(QLatin1String(n), d); };
    auto i = [&](const char *n, int d) { return st.ReadInteger(QLatin1String(n), d); };
    auto str = [&](const char *n, const char *d) { return st.ReadString(QLatin1String(n), QLatin1String(d)).left(255); };
    s.CDInfo = b("CDInfo", true);
    s.CDContent = b("CDContent", true);
    s.CDNote = b("CDNote", true);
    s.ShowAddCDInfo = b("ShowAddCDInfo", true);
    s.AddQuery = b("AddQuery", true);
    s.AddEmpty = b("AddEmpty", true);
    g.CurLanguage = catalogs::readString(st, QStringLiteral("CurLanguage"));
    s.DefaultCDState = catalogs::readInteger(st, QStringLiteral("DefaultCDState"));
    s.OutAudioColor = i("OutAudioColor", 255);
    s.AddSprQuery = b("AddSprQuery", true);
    // This uses the same stored value as FirstListStatement, so the first statement and the
    // settings agree.
    s.OutFirst = StoredOutFirst();
    s.CDDBServer = str("CDDBServer", "gnudb.gnudb.org");
    s.CDDBPort = str("CDDBPort", "8880");
    s.HTTPPort = str("HTTPPort", "80");
    s.CGIPath = str("CGIPath", "/~cddb/cddb.cgi");
    s.ProxyServer = str("ProxyServer", "");
    s.ProxyPort = str("ProxyPort", "");
    s.ProxyUser = str("ProxyUser", "");
    // Only the low byte is kept: a stored 257 becomes 1, and 255 stays 255.
    s.CDDBProt = i("CDDBProt", 1) & 0xff;
    s.UseProxy = b("UseProxy", false);
    s.UseProxyAut = b("UseProxyAut", false);
    g.FontName = st.ReadString(QStringLiteral("FontName"), QStringLiteral("Arial"));
    g.FontSize = i("FontSize", 8);
    g.FontStyle = i("FontStyle", 0) & 0xff;
}

void TCDForm::SaveSettings()
{
    platform::Settings st;
    // Of all the settings LoadSettings reads, only AddQuery is written back here.
    st.WriteBool(QStringLiteral("AddQuery"), G().Settings.AddQuery);
}

void TCDForm::ShowFilterOnTabs(bool)
{
    // The filter window may have changed or cleared the band's letter.
    const auto &band = Filter.Band;
    // No letter tab is marked when the band condition is negated or means every band. A condition
    // of "A" with Negate false marks the "A" tab; the same "A" with Negate true marks none.
    kit::ShowLetterTab(TabControl1, band.Negate || band.CondText == G().FltrAllText ? QString() : band.CondText);
}

void TCDForm::TabControl1Change(int index)
{
    TDiscGlobals &g = G();
    // Tab 0 is the every-band tab. Tab 0 gives FltrAllText with Literal false; a tab titled "C"
    // gives CondText "C" with Literal true.
    Filter.Band.CondText = index > 0 ? TabControl1->tabText(index) : g.FltrAllText;
    Filter.Band.Literal = index > 0; // the tab's character itself, also % or _
    // A tab click always clears negation, replacing whatever the filter window had set for the
    // band.
    Filter.Band.Negate = false;
    // An open filter window is shown the new band condition before the filter is applied.
    if (FilterForm)
        FilterForm->ShowCondition(&TCdFltRec::Band, Filter);
    ApplyFilter();
}

void TCDForm::PageControl1Change()
{
    TCDDM *dm = G().CDDM;
    if (!dm->tblDisc->Active() || dm->tblDisc->IsEmpty())
        return;
    // The contents load only when the Contents page is current and the page control can be seen.
    // ShowAddCDInfo can hide the whole control, and then nothing loads.
    dm->ContentsActive = PageControl1->currentWidget() == TabSheet2 && PageControl1->isVisibleTo(this);
    dm->tblDiscAfterScroll();
}

void TCDForm::cmdFilterClick()
{
    // ToggleFilter shows or hides the filter window according to FilterShown. When it makes a new
    // window, it builds it from the current Filter.
    ToggleFilter(FilterForm, G().FilterShown, [this] { return new TfrmFilter(this, Filter); }, Filter);
}

} // namespace disc
