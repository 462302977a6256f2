/*
 * Implements the CD table-of-contents checks and the Linux drive access: drives() lists device
 * nodes, and readToc() fills a CdToc from kernel ioctls and validates it before returning.
 * cdDriveAccess() returns either the process-wide Linux access or the one set by
 * setCdDriveAccess().
 */
#include "platform/system/CdDrive.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

bool CdToc::isValid() const
{
    if (starts.isEmpty() || starts.size() > MaxTracks)
        return false;
    if (!dataTracks.isEmpty() && dataTracks.size() != starts.size())
        return false;
    // The last track number must fit as well: firstTrack 98 with three tracks would end at 100 and
    // fails.
    if (firstTrack < 1 || firstTrack + starts.size() - 1 > MaxTracks)
        return false;
    // Starts must strictly rise, so two equal starts are rejected too.
    for (qsizetype i = 1; i < starts.size(); ++i)
        if (starts[i] <= starts[i - 1])
            return false;
    return leadOut > starts.last();
}

// firstTrack stays 1 and dataTracks stays empty, meaning every track is audio.
CdToc CdToc::fromFrames(const QList<quint32> &starts, quint32 leadOut)
{
    CdToc toc;
    toc.starts = starts;
    toc.leadOut = leadOut;
    return toc;
}

QStringList LinuxCdDriveAccess::drives()
{
    const QDir dev(m_devDir);
    static const QRegularExpression srName(QStringLiteral("^sr(\\d+)$"));
    QList<QPair<int, QString>> numbered;
    // QDir::System is needed for device nodes to be listed at all.
    for (const QString &name : dev.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch m = srName.match(name);
        if (m.hasMatch())
            numbered.append({m.captured(1).toInt(), dev.filePath(name)});
    }
    // Pairs sort by number first, so sr2 comes before sr10.
    std::sort(numbered.begin(), numbered.end());
    QStringList out;
    QStringList real;
    for (const auto &n : numbered) {
        out.append(n.second);
        // Canonical paths resolve links, so a cdrom link to an srN node already listed is not
        // shown twice.
        real.append(QFileInfo(n.second).canonicalFilePath());
    }
    const QFileInfo cdrom(dev.filePath(QStringLiteral("cdrom")));
    if (cdrom.exists() && !real.contains(cdrom.canonicalFilePath()))
        out.append(cdrom.filePath());
    return out;
}

namespace {

// Closes the descriptor on every return path of readToc.
struct Fd {
    int fd;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

QString errnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

} // namespace

bool LinuxCdDriveAccess::readToc(const QString &drive, CdToc &toc, QString &error)
{
    // Reset first so that a failure never leaves a partly filled table.
    toc = CdToc{};
    Fd f{::open(QFile::encodeName(drive).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (f.fd < 0) {
        error = errnoText(errno);
        return false;
    }
    cdrom_tochdr hdr{};
    if (::ioctl(f.fd, CDROMREADTOCHDR, &hdr) != 0) {
        error = errnoText(errno);
        return false;
    }
    // Missing, reversed or out-of-range track numbers are reported before any entry is read.
    if (hdr.cdth_trk0 < 1 || hdr.cdth_trk1 < hdr.cdth_trk0 || hdr.cdth_trk1 > CdToc::MaxTracks) {
        error = QStringLiteral("track numbers %1-%2").arg(hdr.cdth_trk0).arg(hdr.cdth_trk1);
        return false;
    }
    auto entry = [&](int track, quint32 &frame, bool &data) {
        cdrom_tocentry e{};
        e.cdte_track = quint8(track);
        e.cdte_format = CDROM_LBA;
        if (::ioctl(f.fd, CDROMREADTOCENTRY, &e) != 0) {
            error = errnoText(errno);
            return false;
        }
        // A negative LBA is rejected before the cast to unsigned.
        if (e.cdte_addr.lba < 0) {
            error = QStringLiteral("track %1 at %2").arg(track).arg(e.cdte_addr.lba);
            return false;
        }
        // LBA counts from the first track; adding LeadIn gives the frame from the disc start, so
        // LBA 0 becomes frame 150.
        frame = quint32(e.cdte_addr.lba) + CdToc::LeadIn;
        data = (e.cdte_ctrl & CDROM_DATA_TRACK) != 0;
        return true;
    };
    toc.firstTrack = hdr.cdth_trk0;
    for (int t = hdr.cdth_trk0; t <= hdr.cdth_trk1; ++t) {
        quint32 frame = 0;
        bool data = false;
        if (!entry(t, frame, data))
            return false;
        toc.starts.append(frame);
        toc.dataTracks.append(data);
    }
    bool ignored = false;
    // The lead-out entry is written straight into toc.leadOut, and its data flag is discarded.
    if (!entry(CDROM_LEADOUT, toc.leadOut, ignored))
        return false;
    if (!toc.isValid()) {
        error = QStringLiteral("inconsistent table of contents");
        toc = CdToc{};
        return false;
    }
    return true;
}

namespace {
CdDriveAccess *g_access = nullptr;
}

CdDriveAccess &cdDriveAccess()
{
    // Created on first use and shared by the whole process; g_access is not owned here.
    static LinuxCdDriveAccess real;
    return g_access ? *g_access : real;
}

void setCdDriveAccess(CdDriveAccess *access) { g_access = access; }

} // namespace platform
