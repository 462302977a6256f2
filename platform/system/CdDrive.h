#pragma once
// Audio CD drives and the table of contents read from a disc.
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// The table of contents of an audio CD. Addresses are frame numbers (75 a second) counted from
// the very start of the disc, so the first track of a normal disc starts at 150 (the two-second
// lead-in); this is the form the disc id and the track times are computed from.
struct CdToc {
    static constexpr int FramesPerSecond = 75;
    static constexpr int LeadIn = 150;
    static constexpr int MaxTracks = 99;

    int firstTrack = 1;           // number of the first track
    QList<quint32> starts;        // frame address of each track, in track order
    QList<bool> dataTracks;       // per track: a data track (empty list: all audio)
    quint32 leadOut = 0;          // frame address of the lead-out

    int trackCount() const { return int(starts.size()); }
    // At least one track, at most 99, addresses rising and the lead-out after the last start.
    bool isValid() const;
    // The table of a disc from frame addresses (for tests and the command line tools).
    static CdToc fromFrames(const QList<quint32> &starts, quint32 leadOut);
};

// Access to the machine's CD drives. Tests put their own in place with setCdDriveAccess().
class CdDriveAccess {
public:
    virtual ~CdDriveAccess() = default;
    // The drives, each by the name the drive combo shows and readToc() takes ("/dev/sr0").
    virtual QStringList drives() = 0;
    // Reads the table of contents of the disc in a drive; false with the reason when there is
    // no disc, the drive cannot be opened or the table makes no sense.
    virtual bool readToc(const QString &drive, CdToc &toc, QString &error) = 0;
};

// The Linux drives: the device nodes "srN" of devDir in number order, then "cdrom" when it leads
// to a device not listed yet. The table of contents comes from the CD-ROM ioctls on the node
// opened read-only and non-blocking (no tray is closed, no disc is waited for).
class LinuxCdDriveAccess : public CdDriveAccess {
public:
    explicit LinuxCdDriveAccess(const QString &devDir = QStringLiteral("/dev")) : m_devDir(devDir) {}
    QStringList drives() override;
    bool readToc(const QString &drive, CdToc &toc, QString &error) override;

private:
    QString m_devDir;
};

// The access in use: LinuxCdDriveAccess unless setCdDriveAccess() gave another (not owned;
// nullptr restores the real drives).
CdDriveAccess &cdDriveAccess();
void setCdDriveAccess(CdDriveAccess *access);

} // namespace platform
