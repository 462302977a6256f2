/*
 * Shows a drive's volume data, walks its folder tree into Root by mask and attributes, and stores
 * that tree with the volume data under the disk-set member chosen when the window opened. The
 * constructor fills the controls from G().Scan. cmdScanClick runs TTreeScanner with this window as
 * its host: status text, event pumping, the stop flag and save progress all come back through the
 * private overrides. cmdSaveClick packs Root and hands it to the data module. Closing waits while
 * a walk runs, asks about an unsaved complete tree, and writes the controls back to the settings
 * once.
 */
#include "disks/UScan.h"

#include "disks/DataModule.h"
#include "disks/DiskLogic.h"
#include "disks/FileMask.h"
#include "disks/SPacker.h"
#include "disks/UMyVar.h"
#include "kit/controls/Guard.h"
#include "kit/controls/Language.h"
#include "kit/listwindow/ListWidgets.h"
#include "platform/core/UiService.h"
#include "platform/system/DirLister.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace drive {

using namespace platform::db;

TfrmScan::TfrmScan(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmScan"));
    setWindowTitle(QStringLiteral("Сканирование диска"));
    setMinimumSize(520, 360);
    Language = new kit::TLanguage(this);
    Language->setObjectName(QStringLiteral("Language"));
    Language->setIniSection(QStringLiteral("DiskScan"));
    Language->setSeparator(QStringLiteral(","));

    auto *v = new QVBoxLayout(this);
    auto *top = new QHBoxLayout();
    auto *form = new QFormLayout();
    lblDrive = kit::NewNamedLabel(this, QStringLiteral("lblDrive"), QStringLiteral("Диск:"));
    cbDrive = new QComboBox(this);
    cbDrive->setObjectName(QStringLiteral("cbDrive"));
    cbDrive->setMinimumWidth(220);
    form->addRow(lblDrive, cbDrive);
    lblType = kit::NewNamedLabel(this, QStringLiteral("lblType"), QStringLiteral("Тип:"));
    TypeValue = kit::NewNamedLabel(this, QStringLiteral("TypeValue"), QString());
    form->addRow(lblType, TypeValue);
    lblFS = kit::NewNamedLabel(this, QStringLiteral("lblFS"), QStringLiteral("Файловая система:"));
    FSValue = kit::NewNamedLabel(this, QStringLiteral("FSValue"), QString());
    form->addRow(lblFS, FSValue);
    lblSerial = kit::NewNamedLabel(this, QStringLiteral("lblSerial"), QStringLiteral("Серийный номер:"));
    SerialValue = kit::NewNamedLabel(this, QStringLiteral("SerialValue"), QString());
    form->addRow(lblSerial, SerialValue);
    lblLabel = kit::NewNamedLabel(this, QStringLiteral("lblLabel"), QStringLiteral("Метка:"));
    LabelValue = kit::NewNamedLabel(this, QStringLiteral("LabelValue"), QString());
    form->addRow(lblLabel, LabelValue);
    lblSize = kit::NewNamedLabel(this, QStringLiteral("lblSize"), QStringLiteral("Размер:"));
    SizeValue = kit::NewNamedLabel(this, QStringLiteral("SizeValue"), QString());
    form->addRow(lblSize, SizeValue);
    lblFree = kit::NewNamedLabel(this, QStringLiteral("lblFree"), QStringLiteral("Свободно:"));
    FreeValue = kit::NewNamedLabel(this, QStringLiteral("FreeValue"), QString());
    form->addRow(lblFree, FreeValue);
    top->addLayout(form, 1);

    auto *opts = new QVBoxLayout();
    lblMask = kit::NewNamedLabel(this, QStringLiteral("lblMask"), QStringLiteral("Маска:"));
    edMask = new QLineEdit(this);
    edMask->setObjectName(QStringLiteral("edMask"));
    lblMask->setBuddy(edMask);
    opts->addWidget(lblMask);
    opts->addWidget(edMask);
    auto mkCheck = [&](const QString &name, const QString &text) {
        auto *c = new QCheckBox(text, this);
        c->setObjectName(name);
        opts->addWidget(c);
        return c;
    };
    chkHidden = mkCheck(QStringLiteral("chkHidden"), QStringLiteral("Скрытые"));
    chkSystem = mkCheck(QStringLiteral("chkSystem"), QStringLiteral("Системные"));
    chkReadOnly = mkCheck(QStringLiteral("chkReadOnly"), QStringLiteral("Только для чтения"));
    chkSave = mkCheck(QStringLiteral("chkSave"), QStringLiteral("Запомнить настройки"));
    opts->addStretch();
    top->addLayout(opts);

    auto *buttons = new QVBoxLayout();
    auto mkButton = [&](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setMinimumWidth(110);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    cmdScan = mkButton(QStringLiteral("cmdScan"), QStringLiteral("Сканировать"));
    cmdStop = mkButton(QStringLiteral("cmdStop"), QStringLiteral("Прервать"));
    cmdSave = mkButton(QStringLiteral("cmdSave"), QStringLiteral("Сохранить"));
    buttons->addStretch();
    cmdClose = mkButton(QStringLiteral("cmdClose"), QStringLiteral("Закрыть"));
    top->addLayout(buttons);
    v->addLayout(top, 1);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    v->addWidget(ProgressBar1);
    StatusLine = kit::NewNamedLabel(this, QStringLiteral("StatusLine"), QString());
    StatusLine->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StatusLine->setMinimumWidth(100);
    StatusLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    v->addWidget(StatusLine);

    // Translation runs only once every named widget exists; the user font is then laid over the
    // window's own font.
    Language->setLanguageFile(LanguageFile());
    Language->Translate();
    setFont(UserFont(font()));
    // Built from a translated message, so it has to follow Translate; ShowDrive picks an entry by
    // drive type, and a type past the list's end yields an empty string.
    DriveTypes = DriveTypeNames(Msg(QStringLiteral("DiskType")));

    const TScanSettings &s = G().Scan;
    // The stored drive is taken if it is listed, else "/", else the first entry. With drives "/"
    // and "/mnt/usb" and a stored "/media/x", the first lookup gives -1 and the second gives 0. An
    // empty list leaves -1, which means no selection.
    cbDrive->addItems(TDiskInfo::Drives());
    int at = cbDrive->findText(s.ScanDisc);
    if (at < 0)
        at = cbDrive->findText(QStringLiteral("/"));
    cbDrive->setCurrentIndex(at < 0 && cbDrive->count() > 0 ? 0 : at);
    // Called by hand because the index signal is connected only further down, so setting the index
    // above shows nothing by itself.
    ShowDrive();
    chkHidden->setChecked(s.ScanHidden);
    chkSystem->setChecked(s.ScanSystem);
    chkReadOnly->setChecked(s.ScanReadOnly);
    chkSave->setChecked(s.SaveScanParams);
    edMask->setText(s.ScanMask);
    // The fallback that writeBackSettings keeps when the box holds a mask that does not parse,
    // even if no scan ever ran.
    m_goodMask = s.ScanMask;
    cmdSave->setEnabled(false);
    if (G().DDM)
        G().DDM->OpenMemberData(); // the member scanned is the editor's current one
    // Fixed here for the window's life; with no data module it stays null, which turns off saving
    // and the unsaved-tree question.
    m_member = G().DDM ? G().DDM->CurrentMember() : QVariant();

    // The drive, scan and save handlers run through kit::Guarded with this window; Stop and Close
    // are connected without it.
    auto guarded = [this](auto f) { kit::Guarded(this, f); };
    connect(cbDrive, &QComboBox::currentIndexChanged, this, [this, guarded] { guarded([this] { ShowDrive(); }); });
    connect(cmdScan, &QPushButton::clicked, this, [this, guarded] { guarded([this] { cmdScanClick(); }); });
    connect(cmdStop, &QPushButton::clicked, this, [this] { cmdStopClick(); });
    connect(cmdSave, &QPushButton::clicked, this, [this, guarded] { guarded([this] { cmdSaveClick(); }); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
}

TfrmScan::~TfrmScan()
{
    // Settings also go back when the window is destroyed without a close; writeBackSettings does
    // nothing if a close already wrote them.
    writeBackSettings();
    FreeTree(Root);
}

QString TfrmScan::Msg(const QString &id) const { return Language->GetMessageText(id); }

void TfrmScan::ShowDrive()
{
    const QString drive = cbDrive->currentText();
    if (!drive.isEmpty())
        DiskInfo1.SetDisk(drive);
    const QString type = DriveTypes.value(int(DiskInfo1.DriveType()));
    TypeValue->setText(type);
    // Details show only when DiskInfo1 now reports the chosen drive with a positive size, so an
    // empty choice, a SetDisk that did not take or a zero-sized volume shows blanks and zeros.
    if (!drive.isEmpty() && DiskInfo1.Disk() == drive && DiskInfo1.DiskSize() > 0) {
        FSValue->setText(DiskInfo1.FileSystem());
        LabelValue->setText(DiskInfo1.VolumeLabel());
        SerialValue->setText(DiskInfo1.SerialNumberStr());
        SizeValue->setText(Msg(QStringLiteral("DMbSuffix")).arg(WholeMegabytes(DiskInfo1.DiskSize())));
        FreeValue->setText(Msg(QStringLiteral("DMbSuffix")).arg(WholeMegabytes(DiskInfo1.DiskFree())));
    } else {
        FSValue->clear();
        LabelValue->clear();
        SerialValue->clear();
        SizeValue->setText(QStringLiteral("0"));
        FreeValue->setText(QStringLiteral("0"));
    }
}

// Stop is never disabled here, so it stays usable during a walk; Save returns only once a walk has
// produced a tree.
void TfrmScan::setBusy(bool busy)
{
    m_scanning = busy;
    cmdScan->setEnabled(!busy);
    cmdClose->setEnabled(!busy);
    cmdSave->setEnabled(!busy && m_scannedOnce);
    cbDrive->setEnabled(!busy);
}

void TfrmScan::cmdScanClick()
{
    // The walk pumps events, so a second click on Scan can arrive while one runs; it is dropped
    // here.
    if (m_scanning)
        return;
    const QString drive = cbDrive->currentText();
    if (drive.isEmpty())
        return;
    TFileMask mask;
    QString problem;
    // A mask that does not parse is reported before anything changes, and the previous tree and
    // its flags stay as they were.
    if (!mask.Parse(edMask->text(), &problem)) {
        platform::ui().error(this, Msg(QStringLiteral("DMaskBad")).arg(edMask->text()));
        return;
    }
    m_goodMask = edMask->text();
    StopFlag = false;
    m_complete = false;
    // Cleared before the walk: if ScanDrive throws, m_scannedOnce stays false, so Save stays off
    // for the partly filled Root.
    m_scannedOnce = false;
    m_unsaved = false;
    // What is saved is the volume that was scanned, whatever is chosen afterwards.
    DiskInfo1.SetDisk(drive);
    m_scanned = DiskInfo1;
    setBusy(true);
    // A range of 0 to 0 shows the bar as busy with no percentage.
    ProgressBar1->setRange(0, 0);
    bool done = false;
    platform::PosixDirLister lister;
    TTreeScanner scanner(lister, this);
    scanner.Charset = Language->Charset();
    try {
        done = scanner.ScanDrive(Root, drive, mask, ScanAttrMask(chkHidden->isChecked(), chkSystem->isChecked(),
                                                                chkReadOnly->isChecked()));
    } catch (...) {
        // Controls are unlocked and the bar reset before the exception goes on to the caller.
        ProgressBar1->setRange(0, 100);
        setBusy(false);
        throw;
    }
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    m_complete = done;
    m_scannedOnce = true;
    // A stopped or over-large tree can still be saved, but it raises no question on close.
    m_unsaved = done;
    StatusLine->setText(done ? Msg(QStringLiteral("DScanDone")).arg(Root.Files).arg(Root.Folders)
                        : scanner.Stats.TooLarge
                            ? Msg(QStringLiteral("DScanTooLarge")).arg(kMaxTreeNodes)
                            : Msg(QStringLiteral("DScanStopped")).arg(Root.Files).arg(Root.Folders));
    setBusy(false);
    // A close asked for during the walk runs now; setBusy has already cleared m_scanning, so
    // closeEvent and reject no longer put it off.
    if (m_closeAfter) {
        m_closeAfter = false;
        close();
    }
}

void TfrmScan::cmdStopClick()
{
    // The walk sees StopFlag through StopRequested at its next check; Scan is enabled at once, but
    // clicking it still returns early while m_scanning holds.
    StopFlag = true;
    cmdScan->setEnabled(true);
}

void TfrmScan::cmdSaveClick()
{
    if (m_scanning || !m_scannedOnce || m_member.isNull())
        return;
    TDDM *dm = G().DDM;
    const qint64 id = m_member.toLongLong();
    ProgressBar1->setRange(0, 100);
    TStreamPacker packer;
    // The tree is packed in memory first, with SaveProgress moving the bar, before the database is
    // touched.
    SaveNode(packer, Root, this);
    const QByteArray blob = packer.OutStream.Bytes();
    // The member's changes made so far go first, then volume data and tree together.
    dm->ReopenChildren(m_member);
    SaveScannedDisk(*dm->Main_Sess, id, m_scanned, blob);
    ProgressBar1->setValue(0);
    // Refreshing the set's own row reopens the member query on its first row: back to the member.
    dm->tblDisk->Refresh();
    dm->ReopenChildren(m_member);
    m_unsaved = false;
    StatusLine->setText(Msg(Root.Incomplete ? QStringLiteral("DSavedIncomplete") : QStringLiteral("DSaved")));
}

bool TfrmScan::mayClose()
{
    // There is nothing to ask when there is no complete unsaved tree or no member to save into.
    if (!m_unsaved || m_member.isNull())
        return true;
    const unsigned answer = platform::ui().message(this, Msg(QStringLiteral("DScanUnsaved")), platform::MsgIcon::Question,
                                                   platform::BtnYes | platform::BtnNo | platform::BtnCancel);
    if (answer == platform::BtnCancel)
        return false;
    if (answer == platform::BtnYes) {
        bool saved = false;
        // The save counts only if cmdSaveClick reached its end and cleared m_unsaved; an exception
        // leaves the flag set, so false is returned.
        kit::Guarded(this, [&] {
            cmdSaveClick();
            saved = !m_unsaved;
        });
        return saved; // a failed save keeps the window and its tree
    }
    // Answering No drops the unsaved mark, so no later path asks again.
    m_unsaved = false;
    return true;
}

void TfrmScan::ScanStatus(const QString &path) { StatusLine->setText(path); }

// Lets Stop, close and other clicks be handled during the walk, which is why the m_scanning checks
// exist.
void TfrmScan::ProcessMessages() { QApplication::processEvents(); }

void TfrmScan::SaveProgress(qint64 done, qint64 total)
{
    // The percentage is worked out in 64 bits before narrowing: 30 of 120 gives 3000 / 120 = 25. A
    // zero or negative total shows 0.
    ProgressBar1->setValue(total > 0 ? int(done * 100 / total) : 0);
    // Painted at once, because the save runs without returning to the event loop.
    ProgressBar1->repaint();
}

void TfrmScan::writeBackSettings()
{
    // Reached from closeEvent, reject and the destructor; only the first of these writes.
    if (m_settingsWritten)
        return;
    m_settingsWritten = true;
    TScanSettings &s = G().Scan;
    s.ScanDisc = cbDrive->currentText();
    s.ScanHidden = chkHidden->isChecked();
    s.ScanSystem = chkSystem->isChecked();
    s.ScanReadOnly = chkReadOnly->isChecked();
    s.SaveScanParams = chkSave->isChecked();
    // A mask the scan would refuse is not kept: the last one it took stays.
    s.ScanMask = TFileMask().Parse(edMask->text()) ? edMask->text() : m_goodMask;
    // A failing write is shown rather than thrown, because the destructor reaches this and an
    // exception leaving a destructor ends the program.
    try {
        SaveSettings();
    } catch (const std::exception &e) {
        platform::ui().error(this, QString::fromUtf8(e.what()));
    }
}

void TfrmScan::closeEvent(QCloseEvent *event)
{
    // Set first, so a running walk stops at its next check whatever becomes of this close.
    StopFlag = true;
    if (m_scanning) {
        // The walk still runs on this window: it closes once the walk has returned.
        m_closeAfter = true;
        event->ignore();
        return;
    }
    if (!mayClose()) {
        event->ignore();
        return;
    }
    writeBackSettings();
    QDialog::closeEvent(event);
}

// Escape and other rejections take the same steps as closeEvent: wait during a walk, ask about an
// unsaved tree, then write the settings once.
void TfrmScan::reject()
{
    StopFlag = true;
    if (m_scanning) {
        m_closeAfter = true;
        return;
    }
    if (!mayClose())
        return;
    writeBackSettings();
    QDialog::reject();
}

} // namespace drive
