/*
 * Walks a folder tree without recursion, keeping a stack of open directory handles. Each entry
 * read becomes a TFileUnit child at once, and a folder's totals are added to its parent when its
 * handle is closed. Status lines and message pumping go to the optional host, limited by an
 * elapsed-time clock. A stop request or the node cap closes every open folder and marks it
 * Incomplete. SaveNode passes the finished tree to PackTree with a progress callback that fires at
 * most every 100 ms.
 */
#include "disks/TreeScanner.h"

#include "disks/SPacker.h"

#include "platform/core/DosDateTime.h"
#include "platform/system/DirLister.h"

#include <QFile>

#include <vector>

namespace drive {

// Example: hidden ticked, system not, read-only ticked gives 48 | 2 | 1 = 51.
int ScanAttrMask(bool hidden, bool system, bool readOnly)
{
    return samBase | (hidden ? samHidden : 0) | (system ? samSystem : 0) | (readOnly ? samReadOnly : 0);
}

TTreeScanner::TTreeScanner(platform::DirLister &lister, IScanHost *host) : lister_(lister), host_(host) {}

bool TTreeScanner::ScanDrive(TFileUnit &root, const QString &drive, const TFileMask &mask, int attrMask)
{
    FreeTree(root);
    root.Name = drive;
    root.Attr = faDirectory;
    root.Incomplete = false;
    return ScanDir(drive, mask, root, attrMask);
}

// Reports only when forced or when the clock has passed nextTick_, then schedules the next report.
// The separator slash is added only when the folder lacks one.
void TTreeScanner::tick(const QString &folder, const char *name, bool force)
{
    if (!host_)
        return;
    const qint64 now = clock_.elapsed();
    if (!force && now < nextTick_)
        return;
    nextTick_ = now + StatusIntervalMs;
    QString path = folder;
    if (!path.endsWith(u'/'))
        path += u'/';
    // Shown as the stored name will be read back.
    path += TAnsiTable::forCharset(Charset).decodeName(name, int(qstrlen(name)));
    host_->ScanStatus(VisibleName(path));
    host_->ProcessMessages();
}

// Each call resets Stopped, TooLarge, the clock and the throttle, but Entries and
// UnreadableFolders keep adding up across calls.
bool TTreeScanner::ScanDir(const QString &folder, const TFileMask &mask, TFileUnit &node, int attrMask)
{
    Stats.Stopped = false;
    clock_.start();
    nextTick_ = 0;
    const bool wantHidden = attrMask & samHidden;
    const bool wantSystem = attrMask & samSystem;

    struct Frame {
        TFileUnit *node;
        int handle;
        QString path; // filled lazily, only for the status line
    };
    std::vector<Frame> frames;
    // A top folder that cannot be opened is counted as unreadable but is not a stop, so the call
    // returns true with node unchanged.
    const int top = lister_.openRoot(QFile::encodeName(folder));
    if (top < 0) {
        ++Stats.UnreadableFolders;
        return true;
    }
    // Device of the starting folder; entries with another device number are recorded but never
    // entered.
    const quint64 device = lister_.device(top);
    frames.push_back({&node, top, folder});

    // Only the top frame gets its path when pushed. Deeper frames start empty, and this fills
    // every empty path from level 1 up to level from the nodes and caches them.
    auto pathOf = [&](size_t level) -> const QString & {
        // Paths of the open folders are only needed for the status line.
        for (size_t i = 1; i <= level; ++i)
            if (frames[i].path.isEmpty())
                frames[i].path = frames[i].node->Path();
        return frames[level].path;
    };

    platform::DirEntry e;
    bool stopped = false;
    Stats.TooLarge = false;
    // Starts from the nodes already under node, so kMaxTreeNodes bounds the whole tree, not just
    // what this call adds.
    qint64 recorded = CountNodes(node);
    while (!frames.empty()) {
        Frame &f = frames.back();
        // After a stop no more entries are read, so each later pass closes and pops one remaining
        // frame until the stack is empty.
        if (stopped || !lister_.next(f.handle, e)) {
            lister_.close(f.handle);
            TFileUnit *done = f.node;
            done->Compact();
            // Every folder still open when the scan stops keeps only part of its content.
            if (stopped)
                done->Incomplete = true;
            frames.pop_back();
            if (!frames.empty()) {
                TFileUnit *parent = frames.back().node;
                parent->Size += done->Size;
                parent->Files += done->Files;
                // The + 1 counts the finished folder itself; a folder holding 2 subfolders adds 3
                // to its parent.
                parent->Folders += done->Folders + 1;
            }
            continue;
        }
        ++Stats.Entries;
        if (host_) {
            tick(f.path.isEmpty() ? pathOf(frames.size() - 1) : f.path, e.name);
            // Stopping drops the current entry; the frames then unwind through the branch above.
            if (host_->StopRequested()) {
                stopped = true;
                continue;
            }
        }
        if (!e.statOk) // vanished while the folder was read
            continue;
        const quint32 attr = platform::dosAttributes(e);
        if (((attr & faHidden) && !wantHidden) || ((attr & faSysFile) && !wantSystem))
            continue;
        const bool isDir = e.isDir();
        QString name = TAnsiTable::fileSystemName(e.name, int(e.nameLength));
        if (!isDir && !mask.Matches(name))
            continue;
        // A tree larger than any stored tree may be could never be read back.
        if (++recorded > kMaxTreeNodes) {
            Stats.TooLarge = true;
            stopped = true;
            continue;
        }
        auto *child = new TFileUnit;
        if (name.size() > 255)
            name.truncate(255);
        child->Name = std::move(name);
        child->Size = e.size;
        child->Attr = attr;
        child->Time = platform::dosDateTimeFromUnix(e.mtime);
        f.node->AddChild(child);
        if (!isDir) {
            child->Files = 1;
            f.node->Size += e.size;
            f.node->Files += 1;
            continue;
        }
        // Another file system, a folder that cannot be opened or one too deep is recorded
        // without its content.
        int h = -1;
        // A folder is entered only while fewer than kMaxTreeDepth - 1 frames are open.
        if (e.device == device && frames.size() < size_t(kMaxTreeDepth - 1))
            h = lister_.openChild(f.handle, e.name);
        if (h < 0) {
            // Folders on another device are not counted as unreadable; too-deep or unopenable ones
            // on the same device are.
            if (e.device == device)
                ++Stats.UnreadableFolders;
            f.node->Folders += 1;
            continue;
        }
        // The child becomes the top frame, so its entries are read before the rest of the parent's
        // (depth first).
        frames.push_back({child, h, QString()});
    }
    Stats.Stopped = stopped;
    if (host_)
        host_->ProcessMessages();
    return !stopped;
}

// total counts the root too (Files + Folders + 1). done is capped at total, and a final
// total/total report follows the packing.
void SaveNode(TStreamPacker &packer, const TFileUnit &root, IScanHost *host)
{
    const qint64 total = qint64(root.Files) + root.Folders + 1;
    QElapsedTimer clock;
    clock.start();
    qint64 next = 0;
    PackTree(packer, root, [&](qint64 done) {
        if (host && clock.elapsed() >= next) {
            next = clock.elapsed() + 100;
            host->SaveProgress(std::min(done, total), total);
            host->ProcessMessages();
        }
    });
    if (host)
        host->SaveProgress(total, total);
}

} // namespace drive
