#pragma once
// The scan window: the volume data of a drive and its folder tree, walked by mask and
// attributes, saved into the current member of the disk set and its stored tree.
#include "disks/DiskInfo.h"
#include "disks/TreeScanner.h"
#include "disks/UMyType.h"

#include <QDialog>
#include <QVariant>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace kit {
class TLanguage;
}

namespace drive {

class TfrmScan : public QDialog, private IScanHost {
    Q_OBJECT
public:
    explicit TfrmScan(QWidget *owner = nullptr);
    ~TfrmScan() override;

    kit::TLanguage *Language = nullptr;
    QLabel *lblDrive = nullptr, *lblType = nullptr, *lblFS = nullptr, *lblSerial = nullptr, *lblLabel = nullptr,
           *lblSize = nullptr, *lblFree = nullptr, *lblMask = nullptr;
    QLabel *TypeValue = nullptr, *FSValue = nullptr, *SerialValue = nullptr, *LabelValue = nullptr, *SizeValue = nullptr,
           *FreeValue = nullptr, *StatusLine = nullptr;
    QComboBox *cbDrive = nullptr;
    QLineEdit *edMask = nullptr;
    QCheckBox *chkHidden = nullptr, *chkSystem = nullptr, *chkReadOnly = nullptr, *chkSave = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *cmdScan = nullptr, *cmdStop = nullptr, *cmdSave = nullptr, *cmdClose = nullptr;

    TDiskInfo DiskInfo1;
    TFileUnit Root;
    bool StopFlag = false;
    QStringList DriveTypes;

    bool Scanning() const { return m_scanning; }
    // Whether the last scan ran to its end; a stopped one is saved marked incomplete.
    bool ScanComplete() const { return m_complete; }

    void ShowDrive();
    void cmdScanClick();
    void cmdStopClick();
    void cmdSaveClick();

    QString Msg(const QString &id) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void ScanStatus(const QString &path) override;
    void ProcessMessages() override;
    bool StopRequested() override { return StopFlag; }
    void SaveProgress(qint64 done, qint64 total) override;
    void setBusy(bool busy);
    void writeBackSettings();
    // A complete tree not saved yet: asks whether to save it; false when the window stays.
    bool mayClose();
    bool m_scanning = false;
    bool m_unsaved = false; // a complete tree not saved
    bool m_complete = false;
    bool m_scannedOnce = false; // a tree, complete or not, is there to be saved
    bool m_closeAfter = false;
    bool m_settingsWritten = false;
    TDiskInfo m_scanned; // the volume data as they were when the last scan started
    QString m_goodMask;  // the mask the last scan took (at first the stored one)
    QVariant m_member;   // the set member the window was opened for: every save goes there
};

} // namespace drive
