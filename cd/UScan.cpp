/*
 * Reads the table of contents of a chosen CD drive into a track grid of numbers, default names and
 * lengths, and derives the CDDB code and total time. A CDDB look-up started from that table fills
 * the band, title, album, style, year and track titles, and offers a chooser when several entries
 * match. Save writes the shown fields through SaveScannedDisc for the disc the editor showed when
 * the window opened, then refreshes the data module's tables and lists. m_toc holds the last
 * successful read and must be set before a look-up. m_starting and m_closing keep a look-up that
 * answers late from acting on a window that is busy or closing.
 */
#include "cd/UScan.h"

#include "catalogs/CddbSettings.h"
#include "cd/CdScanSave.h"
#include "cd/DataModule.h"
#include "cd/UCDDBMulSel.h"
#include "cd/UMyVar.h"
#include "kit/controls/FormTexts.h"
#include "kit/controls/Guard.h"
#include "kit/controls/Language.h"
#include "platform/cddb/CddbClient.h"
#include "platform/cddb/DiscId.h"
#include "platform/core/Settings.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace disc {

using namespace platform::db;
using platform::CddbClient;

namespace {

// A cell that was never created reads as an empty string.
QString cellText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

// An existing item is reused; otherwise a new one is created and the grid takes ownership of it.
void setCell(QTableWidget *grid, int row, int column, const QString &text)
{
    if (QTableWidgetItem *item = grid->item(row, column))
        item->setText(text);
    else
        grid->setItem(row, column, new QTableWidgetItem(text));
}

// Shows text in a list box: the entry of that exact text is chosen when there is one.
void showText(QComboBox *box, const QString &text)
{
    // With no exact, case-sensitive match the index becomes -1, and the text is still shown as
    // typed, so ChosenKey gives null for it.
    const int i = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    box->setCurrentIndex(i);
    box->setEditText(text);
}

// A dataset that is not open counts as not editing.
bool editing(const TDataSet *ds) { return ds->Active() && (ds->State() == dsEdit || ds->State() == dsInsert); }

} // namespace

TfrmScan::TfrmScan(QWidget *owner) : QDialog(owner)
{
    TCDDM *dm = G().CDDM;
    build();
    Language = kit::AttachFormTexts(this, {QStringLiteral("CDScan"), LanguageFile(), QString(), false}).Language;
    kit::TranslateForm(this, Language, UserFont(font()));
    // The first column holds the track number and has no header text.
    grdTracks->setHorizontalHeaderLabels({QString(), dm->Msg(QStringLiteral("CDTrck")), dm->Msg(QStringLiteral("CDTime"))});

    Cddb = new CddbClient(this);
    Cddb->setObjectName(QStringLiteral("Cddb"));
    kit::TLanguage *texts = Language;
    // The text callback captures the language pointer, not the window.
    Cddb->setTexts([texts](const QString &id) { return texts->GetSectionText(CddbClient::LanguageSection, id); });
    connect(Cddb, &CddbClient::statusMessage, this, [this](const QString &t) { showStatus(t); });
    connect(Cddb, &CddbClient::dataExchange, this, [this](const QString &line, bool sent) {
        appendLog((sent ? QStringLiteral("> ") : QStringLiteral("< ")) + line);
    });
    connect(Cddb, &CddbClient::matchesOffered, this, [this](const QList<platform::CddbMatch> &m) {
        kit::Guarded(this, [&] { onMatches(m); });
    });
    // Only a look-up that finished successfully fills the fields; a failed one leaves them as they
    // were.
    connect(Cddb, &CddbClient::finished, this, [this](bool ok) {
        if (ok)
            kit::Guarded(this, [this] { onEntryRead(); });
    });

    kit::Guarded(this, [this, dm] {
        // The lists are filled before the disc is read, so that the disc's style key can be found
        // in them.
        fillLists();
        // The disc as the editor shows it, typed changes included: what a save keeps unless
        // the look-up or the user changes it.
        TTable *d = dm->tblDisc;
        if (d->Active() && !d->IsEmpty()) {
            if (editing(d))
                d->UpdateRecord();
            DiscID = d->FieldValue(QStringLiteral("DiscID"));
            Disc->setText(d->FieldValue(QStringLiteral("Name")).toString());
            dYear->setText(d->FieldValue(QStringLiteral("Year")).toString());
            const QVariant genre = d->FieldValue(QStringLiteral("GenreID"));
            // A null style, or a key missing from the list, leaves no entry chosen and an empty
            // box.
            const int i = genre.isNull() ? -1 : Genre->findData(genre);
            Genre->setCurrentIndex(i);
            if (i < 0)
                Genre->setEditText(QString());
        }
    });

    // The grid starts with one empty row.
    clearTracks();
    const QStringList drives = platform::cdDriveAccess().drives();
    drv->addItems(drives);
    Button2->setEnabled(!drives.isEmpty());
    // The CDDB button stays disabled until a table of contents has been read.
    cmdCDDB->setEnabled(false);
    if (!drives.isEmpty()) {
        drv->setCurrentIndex(0);
        // The first drive is scanned at once; QComboBox::activated fires only on a user's choice,
        // so the handler is called here directly.
        Button2Click();
    } else {
        // The log keeps the reason after the box is gone.
        appendLog(dm->Msg(QStringLiteral("CDNoDrive")) + QLatin1Char(' ') + dm->Msg(QStringLiteral("CDNoDriveWhy")));
        platform::ui().message(this, dm->Msg(QStringLiteral("CDNoDrive")), platform::MsgIcon::Error, platform::BtnOk,
                               dm->Msg(QStringLiteral("CDNoDriveCap")));
    }
    // One chooser window serves every look-up of this window.
    Match = new TMatchForm(this);
}

TfrmScan::~TfrmScan()
{
    // The client goes first, so that nothing it says on its way out reaches a half-freed window.
    Cddb->disconnect(this);
    // Disconnecting first means no signal sent while the client is deleted reaches this window's
    // lambdas.
    delete Cddb;
    Cddb = nullptr;
}

void TfrmScan::build()
{
    setObjectName(QStringLiteral("frmScan"));
    setWindowTitle(QString::fromUtf8("Сканирование диска"));
    auto label = [this](const char *name, const char *text) {
        auto *l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    // The boxes take typed text without adding it to the list, so a name that is not listed exists
    // only as edit text and has no key.
    auto list = [this](const char *name) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->completer()->setCaseSensitivity(Qt::CaseInsensitive);
        c->completer()->setCompletionMode(QCompleter::PopupCompletion);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(20);
        return c;
    };
    auto button = [this](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QLatin1String(name));
        // Without auto-default, Enter in a box does not press a button.
        b->setAutoDefault(false);
        return b;
    };

    lblDrv = label("lblDrv", "Дисковод");
    drv = new QComboBox(this);
    drv->setObjectName(QStringLiteral("drv"));
    drv->setMinimumWidth(200);
    cmdOk = button("cmdOk", "Сохранить");
    Button2 = button("Button2", "Сканировать");
    cmdCDDB = button("cmdCDDB", "CDDB ...");
    cmdClose = button("cmdClose", "Закрыть");

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("CD Audio"));

    lblCDDB = label("lblCDDB", "Код CDDB");
    eCDDB = edit("eCDDB");
    lblTime = label("lblTime", "Время звучания");
    eTime = edit("eTime");
    lblBands = label("lblBands", "Исполнитель");
    Bands = list("Bands");
    lblDisc = label("lblDisc", "Название диска");
    Disc = edit("Disc");
    lblAlbum = label("lblAlbum", "Альбом");
    Album = edit("Album");
    lblGenre = label("lblGenre", "Стиль");
    Genre = list("Genre");
    lblYear = label("lblYear", "Год");
    dYear = edit("dYear");
    for (QLineEdit *e : {eCDDB, eTime, dYear})
        e->setMaximumWidth(110);

    // One row and three columns: number, title and time.
    grdTracks = new QTableWidget(1, 3, this);
    grdTracks->setObjectName(QStringLiteral("grdTracks"));
    grdTracks->verticalHeader()->hide();
    grdTracks->verticalHeader()->setDefaultSectionSize(grdTracks->fontMetrics().height() + 8);
    grdTracks->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    grdTracks->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grdTracks->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    grdTracks->setSelectionMode(QAbstractItemView::SingleSelection);
    // Track titles can be typed straight into the cells.
    grdTracks->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grdTracks->setWordWrap(false); // a long title is cut at the edge, the row keeps its height
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setMaximumBlockCount(LogLines); // a talkative server leaves only the latest lines
    Memo1->setMaximumHeight(110);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    // The status can be selected and copied.
    lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont strong = lblStatus->font();
    strong.setBold(true);
    lblStatus->setFont(strong);

    auto *fields = new QGridLayout;
    fields->addWidget(lblCDDB, 0, 0);
    fields->addWidget(eCDDB, 0, 1);
    fields->addWidget(lblTime, 0, 2, Qt::AlignRight);
    fields->addWidget(eTime, 0, 3);
    fields->addWidget(lblBands, 1, 0);
    fields->addWidget(Bands, 1, 1, 1, 3);
    fields->addWidget(lblDisc, 2, 0);
    fields->addWidget(Disc, 2, 1, 1, 3);
    fields->addWidget(lblAlbum, 3, 0);
    fields->addWidget(Album, 3, 1, 1, 3);
    fields->addWidget(lblGenre, 4, 0);
    fields->addWidget(Genre, 4, 1);
    fields->addWidget(lblYear, 4, 2, Qt::AlignRight);
    fields->addWidget(dYear, 4, 3);
    fields->setColumnStretch(1, 1);
    auto *page = new QVBoxLayout(TabSheet1);
    page->addLayout(fields);
    page->addWidget(grdTracks, 1);
    page->addWidget(lblStatus);
    page->addWidget(Memo1);

    auto *top = new QHBoxLayout;
    top->addWidget(lblDrv);
    top->addWidget(drv, 1);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {Button2, cmdCDDB, cmdOk})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto *left = new QVBoxLayout;
    left->addLayout(top);
    left->addWidget(PageControl1, 1);
    auto *main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addLayout(buttons);
    resize(760, 600);

    connect(drv, &QComboBox::activated, this, [this] { kit::Guarded(this, [this] { drvChange(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { kit::Guarded(this, [this] { Button2Click(); }); });
    connect(cmdCDDB, &QPushButton::clicked, this, [this] { kit::Guarded(this, [this] { cmdCDDBClick(); }); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { kit::Guarded(this, [this] { cmdOkClick(); }); });
    // Close goes through reject and therefore through done.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

// The band and style lists, in dictionary order, each entry with its key.
void TfrmScan::fillLists()
{
    TSession &s = *G().CDDM->Sess_cd;
    // The current text is saved before the clear and shown again afterwards, so a refill after a
    // save keeps the user's entry. Each row holds the key at index 0 and the name at index 1.
    auto fill = [](QComboBox *box, const QList<QVariantList> &rows) {
        const QString text = box->currentText();
        box->clear();
        for (const QVariantList &row : rows)
            box->addItem(row.value(1).toString(), row.value(0));
        showText(box, text);
    };
    fill(Bands, ScanBands(s));
    fill(Genre, ScanGenres(s));
}

QVariant TfrmScan::ChosenKey(const QComboBox *box)
{
    const int i = box->currentIndex();
    // A key is given only when the box text equals the chosen entry's text. If the entry "X" was
    // chosen and "Xy" then typed, the index still points at "X", so null is returned and only the
    // typed text goes to the save.
    if (i < 0 || box->itemText(i) != box->currentText())
        return QVariant();
    return box->itemData(i);
}

void TfrmScan::clearTracks()
{
    // Contents are cleared but the headers stay.
    grdTracks->clearContents();
    grdTracks->setRowCount(1);
}

void TfrmScan::appendLog(const QString &text)
{
    QString line = text;
    // Once a proxy password is known, it is replaced in every logged line, so neither the log nor
    // the status shows it.
    if (!m_proxyPassword.isEmpty())
        line.replace(m_proxyPassword, QStringLiteral("***"));
    Memo1->appendPlainText(line);
    // The newest line stays in view, whatever the user scrolled to before.
    Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
    // The view is also scrolled back to the left edge.
    Memo1->horizontalScrollBar()->setValue(0);
}

void TfrmScan::showStatus(const QString &text)
{
    appendLog(text);
    // The status shows the last logged line, so a text of several lines shows only its last one.
    lblStatus->setText(Memo1->document()->lastBlock().text()); // as logged, password hidden
}

void TfrmScan::drvChange()
{
    // Changing drives cancels any look-up and empties the tracks, code, time, log and status.
    if (Cddb->isBusy())
        Cddb->cancel();
    clearTracks();
    eCDDB->clear();
    eTime->clear();
    Memo1->clear();
    lblStatus->clear();
    // The drive is checked against a fresh drive list; a drive no longer there disables both
    // buttons and is not scanned.
    const bool known = platform::cdDriveAccess().drives().contains(drv->currentText());
    cmdCDDB->setEnabled(known);
    Button2->setEnabled(known);
    if (known)
        Button2Click();
}

void TfrmScan::Button2Click()
{
    // A fresh table of contents makes the answer of a running look-up meaningless.
    if (Cddb->isBusy())
        Cddb->cancel();
    TCDDM *dm = G().CDDM;
    clearTracks();
    eCDDB->clear();
    eTime->clear();
    // Reset before the read, so that a failed read leaves no old table for a look-up.
    m_toc = {};
    QString why;
    const QString drive = drv->currentText();
    platform::CdToc toc;
    // An empty drive name, a failed read and an invalid table all take this branch; the reason is
    // added in parentheses when the reader gave one.
    if (drive.isEmpty() || !platform::cdDriveAccess().readToc(drive, toc, why) || !toc.isValid()) {
        cmdCDDB->setEnabled(false);
        const QString text = dm->Msg(QStringLiteral("CDNotFnd")) + QLatin1Char(' ') + drive;
        showStatus(why.isEmpty() ? text : text + QStringLiteral(" (") + why + QLatin1Char(')'));
        platform::ui().message(this, text, platform::MsgIcon::Warning);
        return;
    }
    m_toc = toc;
    eCDDB->setText(platform::cddbDiscIdText(toc));
    const QStringList lengths = platform::cdTrackLengths(toc);
    // One row per track. A missing length reads as an empty string through value().
    grdTracks->setRowCount(toc.trackCount());
    const QString trackName = dm->Msg(QStringLiteral("CDTrackN"));
    for (int r = 0; r < toc.trackCount(); ++r) {
        setCell(grdTracks, r, 0, QString::number(r + 1));
        // The track name's placeholder takes the one-based number, so row 2 is named as track 3.
        setCell(grdTracks, r, 1, trackName.arg(r + 1));
        setCell(grdTracks, r, 2, lengths.value(r));
    }
    eTime->setText(platform::cdTotalTime(toc));
    cmdCDDB->setEnabled(true);
}

void TfrmScan::cmdCDDBClick()
{
    // A second look-up is refused with a status line while one runs or is still being started.
    if (Cddb->isBusy() || m_starting) {
        showStatus(Cddb->text(QStringLiteral("CddbBusy")));
        return;
    }
    // Each look-up rescans first, so m_toc matches the disc now in the drive. A failed read
    // disables the button and stops here.
    Button2Click();
    if (!cmdCDDB->isEnabled())
        return;
    // The keyring may keep the event loop running while it answers: meanwhile a second click is
    // refused, and a window closed meanwhile starts nothing.
    m_starting = true;
    // The guarded pointer tells whether the window was deleted while the server settings were
    // read.
    const QPointer<TfrmScan> self(this);
    QString keyring;
    platform::CddbServer server;
    try {
        server = catalogs::readCddbServer(platform::Settings(), &keyring);
    } catch (...) {
        // On an exception the flag is cleared only when the window still exists, and the exception
        // goes on to the caller.
        if (self)
            m_starting = false;
        throw;
    }
    if (!self)
        return;
    m_starting = false;
    // A window that was closed meanwhile starts no look-up.
    if (m_closing)
        return;
    // The password is stored before the first exchange, so appendLog masks it from the first line.
    m_proxyPassword = server.proxyPassword;
    Cddb->setServer(server);
    // The answers come back through the client's signals connected in the constructor.
    Cddb->lookup(m_toc);
}

void TfrmScan::onMatches(const QList<platform::CddbMatch> &matches)
{
    if (m_closing)
        return;
    QStringList lines;
    for (const platform::CddbMatch &m : matches)
        lines << m.line;
    const QPointer<TfrmScan> self(this);
    // Choosing may run the event loop, so the window, the client and the closing flag are checked
    // again afterwards.
    const int chosen = Match->Choose(lines);
    if (!self || !Cddb)
        return;
    if (m_closing) {
        // A window closed during the choice ends the look-up instead of going on.
        Cddb->cancel();
        return;
    }
    // Whatever index Choose returned goes back to the client.
    Cddb->chooseMatch(chosen);
}

void TfrmScan::onEntryRead()
{
    if (m_closing)
        return;
    const platform::XmcdEntry &e = Cddb->entry();
    // Band and style are shown by text, so they get a key only when the list holds that exact
    // name. The disc and the album both take the entry's title.
    showText(Bands, e.artist);
    Disc->setText(e.title);
    Album->setText(e.title);
    showText(Genre, e.genre);
    dYear->setText(e.year);
    // Titles are copied only into rows that exist: extra titles are dropped, and rows without a
    // title keep their default names.
    for (int r = 0; r < grdTracks->rowCount() && r < e.trackTitles.size(); ++r)
        setCell(grdTracks, r, 1, e.trackTitles.at(r));
}

// Built from the widgets on every call, so the length check and the save in cmdOkClick see the
// same contents.
TScanDisc TfrmScan::ScannedDisc() const
{
    TScanDisc d;
    d.DiscID = DiscID;
    d.BandID = ChosenKey(Bands);
    d.BandText = Bands->currentText();
    d.GenreID = ChosenKey(Genre);
    d.GenreText = Genre->currentText();
    d.AlbumText = Album->text();
    d.CddbID = eCDDB->text();
    d.Title = Disc->text();
    d.Year = dYear->text();
    d.Time = eTime->text();
    for (int r = 0; r < grdTracks->rowCount(); ++r)
        d.Tracks << TScanTrack{cellText(grdTracks, r, 0), cellText(grdTracks, r, 1), cellText(grdTracks, r, 2)};
    return d;
}

void TfrmScan::cmdOkClick()
{
    // Without a scanned code or a disc taken from the editor, Save does nothing and shows no
    // message.
    if (eCDDB->text().trimmed().isEmpty() || DiscID.isNull())
        return;
    // A title still being typed counts, also when the button took no focus from the cell.
    const QModelIndex cell = grdTracks->currentIndex();
    // Moving the current index away ends the cell's open editor, which commits its text; the cell
    // is then made current again.
    grdTracks->setCurrentIndex(QModelIndex());
    grdTracks->setCurrentIndex(cell);
    TCDDM *dm = G().CDDM;
    // A text the catalogue cannot keep whole is refused, every such box named, and left there
    // to be corrected.
    if (const QList<TScanTooLong> problems = ScanTextsTooLong(ScannedDisc()); !problems.isEmpty()) {
        QStringList lines{dm->Msg(QStringLiteral("CDScanTooLong"))};
        for (const TScanTooLong &p : problems) {
            QString box;
            if (!p.Box.isEmpty()) {
                // A box is named by the text of the label with that object name, or by the name
                // itself when there is no such label.
                const auto *l = findChild<QLabel *>(p.Box);
                box = l ? l->text() : p.Box;
            } else {
                // A track problem is named by its track and by the header of the time or title
                // column.
                box = dm->Msg(QStringLiteral("CDTrackN")).arg(p.Track) + QStringLiteral(", ")
                      + grdTracks->horizontalHeaderItem(p.TrackTime ? 2 : 1)->text();
            }
            box.remove(QLatin1Char('&'));
            // A positive width is a text too long for its column, reported with its length and the
            // limit; otherwise the year is reported as not valid, with the text typed.
            lines << (p.Width > 0 ? dm->Msg(QStringLiteral("CDScanTooLongLine")).arg(box).arg(p.Length).arg(p.Width)
                                  : dm->Msg(QStringLiteral("CDScanBadYear")).arg(box, dYear->text().trimmed()));
        }
        platform::ui().error(this, lines.join(QLatin1Char('\n')));
        return;
    }
    // Nothing is written until the user confirms.
    if (!platform::ui().confirm(this, dm->Msg(QStringLiteral("CDInfo"))))
        return;
    // The editor's typed changes are stored first, so that neither overwrites the other: the
    // fields this window shows win, everything else stays as the user typed it.
    TTable *d = dm->tblDisc;
    if (editing(d)) {
        d->UpdateRecord();
        d->Post();
    }
    SaveScannedDisc(*dm->Sess_cd, ScannedDisc());
    // After the save, the editor's tables are refreshed and the lists refilled, since the save may
    // have added a band or style.
    refreshEditor();
    fillLists();
    dm->BandsChanged(); // the save may have added the band
    platform::ui().info(this, dm->Msg(QStringLiteral("CDSaved")));
}

// The editor's disc, the lists it looks names up in and the track list show what was stored.
void TfrmScan::refreshEditor()
{
    TCDDM *dm = G().CDDM;
    // Only open tables are refreshed.
    for (TDataSet *t : std::initializer_list<TDataSet *>{dm->tblGenres, dm->tblBands, dm->tblAlbums, dm->tblCrABands})
        if (t->Active())
            t->Refresh();
    if (dm->tblDisc->Active())
        dm->tblDisc->Refresh();
    // The queries are re-run rather than refreshed.
    for (TQuery *q : {dm->qContents, dm->qBAlbums})
        if (q->Active()) {
            q->Close();
            q->Open();
        }
    // The disc's after-scroll handler runs as if the cursor had moved, so that views tied to the
    // disc follow the stored data.
    dm->tblDiscAfterScroll();
}

void TfrmScan::done(int r)
{
    // Closing ends a running look-up; a match window still open goes with it.
    m_closing = true;
    if (Match && Match->isVisible())
        Match->reject();
    if (Cddb && Cddb->isBusy())
        Cddb->cancel();
    QDialog::done(r);
}

} // namespace disc
