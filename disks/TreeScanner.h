#pragma once
// The scan of a folder into a tree of file units, with progress and a stop button.
#include "disks/FileMask.h"
#include "disks/UMyType.h"

#include <QElapsedTimer>
#include <QString>

namespace platform { class DirLister; }

namespace drive {

class TStreamPacker;

// What a scan needs from the window that runs it. Status and message pumping are throttled by
// time, not done per entry.
class IScanHost {
public:
    virtual ~IScanHost() = default;
    // The path of the entry being examined (at most every StatusIntervalMs).
    virtual void ScanStatus(const QString &path) { Q_UNUSED(path); }
    // Let the window handle pending events, so that its stop button works.
    virtual void ProcessMessages() {}
    // Checked after every entry.
    virtual bool StopRequested() { return false; }
    // Nodes written so far while saving, of total.
    virtual void SaveProgress(qint64 done, qint64 total) { Q_UNUSED(done); Q_UNUSED(total); }
};

// Attribute mask of a scan: folders and archives always; hidden, system and read-only entries
// as ticked. Read-only entries are found either way.
enum : int { samBase = 48, samReadOnly = 1, samHidden = 2, samSystem = 4 };
int ScanAttrMask(bool hidden, bool system, bool readOnly);

struct TScanStats {
    qint64 Entries = 0;           // entries examined
    qint64 UnreadableFolders = 0; // folders recorded without their content
    bool Stopped = false;
    bool TooLarge = false; // stopped at kMaxTreeNodes entries
};

class TTreeScanner {
public:
    explicit TTreeScanner(platform::DirLister &lister, IScanHost *host = nullptr);

    int StatusIntervalMs = 100;
    // Character set the status line reads names that are not UTF-8 in (the language's).
    int Charset = kDefaultTreeCharset;

    // Empties the root, names it after the drive (its mount point) and scans the drive into it.
    // Returns false when stopped, also at kMaxTreeNodes entries (Stats.TooLarge); the nodes
    // found so far stay, the folders whose walk was cut short (the root among them) marked
    // Incomplete.
    bool ScanDrive(TFileUnit &root, const QString &drive, const TFileMask &mask, int attrMask);

    // Walks one folder and everything below it into node (whose path is folder). Folders are
    // always recorded, files when their name matches the mask; links are never followed and
    // other file systems never entered. Returns false when stopped.
    bool ScanDir(const QString &folder, const TFileMask &mask, TFileUnit &node, int attrMask);

    TScanStats Stats;

private:
    void tick(const QString &folder, const char *name, bool force = false);
    platform::DirLister &lister_;
    IScanHost *host_;
    QElapsedTimer clock_;
    qint64 nextTick_ = 0;
};

// Writes the stored form (header, then the root and its subtree) into the packer's InStream
// and compresses it; the blob is then in the packer's OutStream.
void SaveNode(TStreamPacker &packer, const TFileUnit &root, IScanHost *host = nullptr);

} // namespace drive
