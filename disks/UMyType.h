#pragma once
// The stored folder tree: its file units (name, size, time, attributes, children) and its packed
// format.
#include "disks/AnsiTable.h"
#include "disks/TreeFormat.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <stdexcept>

namespace drive {

class TStreamPacker;
class TMemoryStream;

// File attribute bits as the stored trees carry them.
enum : quint32 {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faDirectory = 0x10,
    faArchive = 0x20,
};

// Deeper trees are refused when read and not descended into when scanned.
constexpr int kMaxTreeDepth = 2048;

// One node of a scanned folder tree. A node owns its children; the root is usually held by
// value in the window that shows it. Kept small: a drive holds millions of them.
struct TFileUnit {
    QString Name;
    qint64 Size = 0;    // a file's size; a folder's: the sum of all recorded files below it
    quint32 Attr = 0;   // fa* bits
    quint32 Time = 0;   // DOS date-time, 0 when unknown
    qint32 Files = 0;   // a file: 1; a folder: recorded files in its whole subtree
    qint32 Folders = 0; // a folder: folders in its whole subtree, itself not counted
    qint32 Count = 0;   // number of children
    bool IsDir = false; // set as soon as the node receives a child
    // A folder whose scan was stopped before its end: it holds what was found until then.
    // Stored as bit 0 of the node's reserved word, which trees written before hold as 0.
    bool Incomplete = false;
    TFileUnit *Parent = nullptr;
    TFileUnit **Children = nullptr; // Count slots

    TFileUnit() = default;
    ~TFileUnit();
    TFileUnit(const TFileUnit &) = delete;
    TFileUnit &operator=(const TFileUnit &) = delete;

    TFileUnit *Child(int i) const { return Children[i]; }
    // Appends a child the node takes ownership of; sets IsDir and the child's Parent.
    void AddChild(TFileUnit *child);
    // Gives back spare room of the children array once no more children come.
    void Compact();

    // Full path: the root's is its Name, every other node's its parent's path, "/" and Name.
    QString Path() const;

    // Nothing in the program sets a description, but stored trees may carry one.
    QString Descr() const { return descr_ ? *descr_ : QString(); }
    void SetDescr(const QString &text);

private:
    friend class TTreeReader;
    friend void FreeTree(TFileUnit &node);
    quint8 capLog_ = 0; // 0: no array; 0xff: exactly Count slots; else 1 << (capLog_ - 1) slots
    QString *descr_ = nullptr;
};

// Freeing this many nodes or more gives the free memory back to the system.
constexpr qint64 kTrimAfterNodes = 65536;
// Gives the process's free memory back to the system (where the C library can).
void ReturnFreeMemory();

// Frees every node below the node and resets its counters (Count, Size, Files, Folders,
// Children, Parent); Name, Attr, Time, IsDir and the description stay. Works without recursion.
void FreeTree(TFileUnit &node);

// Reads one node and, when its IsDir is set, its whole subtree from the packer's OutStream at
// the current position into the node (emptied first). Names are UTF-8; a name that is not
// valid UTF-8 comes from an older tree and is decoded from the given character set. Throws
// ETreeFormat; a tree cut short keeps only its completely read nodes. More than kMaxTreeNodes
// nodes are refused.
void LoadTree(TStreamPacker &packer, TFileUnit &node, int charset = kDefaultTreeCharset);

// The stored header: int32 12, then the short string "Version 0.4".
void WriteTreeHeader(TMemoryStream &out);
// Skips the header at the stream's position (its text is not compared).
void SkipTreeHeader(TMemoryStream &in);
// Throws ETreeFormat unless the bytes start with a header of a plausible length.
void CheckTreeHeader(const QByteArray &start);
// Writes a node and its subtree in the stored order (children last to first). progress, when
// given, is called with the number of nodes written so far every 4096 nodes and at the end.
// Names are written as UTF-8 (at most 255 bytes, cut between characters).
void WriteTree(TMemoryStream &out, const TFileUnit &node, const std::function<void(qint64)> &progress = {});

// Inflates a stored tree's blob into the packer's OutStream, positioned after the header. Only
// the tree is kept (what follows it is inflated only to check the stream), and a tree that
// claims more entries than the blob can hold or than kMaxTreeNodes is refused before it is
// inflated further. Throws ETreeFormat.
void InflateTree(TStreamPacker &packer, const QByteArray &blob);

// The tree written and compressed into packer's out stream as the structure table keeps it;
// progress (when given) hears how many nodes are written.
void PackTree(TStreamPacker &packer, const TFileUnit &root, const std::function<void(qint64 done)> &progress = {});
// Whole round trips through the blob form of the structure table.
QByteArray PackTree(const TFileUnit &root);
void UnpackTree(const QByteArray &blob, TFileUnit &root, int charset = kDefaultTreeCharset);
// The same through a packer kept for many trees, so that its buffers are allocated once.
void UnpackTree(TStreamPacker &packer, const QByteArray &blob, TFileUnit &root, int charset = kDefaultTreeCharset);

// What one stored tree may hold. A full home disk of documents, music and photos holds a few
// hundred thousand entries; a million keeps the disk editor and the search quick and within a
// few hundred MiB, and a larger tree is refused when read (and not recorded by a scan).
constexpr qint64 kMaxTreeNodes = 1000000;
// Size limit of an inflated stored tree: a million entries of about 250 bytes each. A node
// with the longest name and description takes 553 bytes; real ones take 50 to 100.
constexpr qint64 kMaxInflatedTree = qint64(256) << 20;

// Deflate stands for at most this many bytes by one stored byte (two bits for a match of 258).
constexpr qint64 kMaxDeflateRatio = 1032;

// The reason a tree larger than kMaxTreeNodes is refused.
QString TooManyNodesText();

// Node count of a subtree, the node included.
qint64 CountNodes(const TFileUnit &node);

} // namespace drive
