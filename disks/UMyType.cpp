#include "disks/UMyType.h"

#include "disks/SPacker.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <new>
#include <vector>

namespace drive {

namespace {

const char kHeaderText[] = "Version 0.4";
// Bit of a node's reserved word: the folder's scan was stopped (TFileUnit::Incomplete).
constexpr quint32 kReservedIncomplete = 1;

// Frees the nodes of a children array (and everything below them) without recursion; returns
// how many were freed.
qint64 freeChildren(TFileUnit **children, qint32 count)
{
    qint64 freed = 0;
    std::vector<TFileUnit *> pending;
    for (qint32 i = 0; i < count; ++i)
        if (children[i])
            pending.push_back(children[i]);
    std::free(children);
    while (!pending.empty()) {
        TFileUnit *n = pending.back();
        pending.pop_back();
        for (qint32 i = 0; i < n->Count; ++i)
            if (n->Children[i])
                pending.push_back(n->Children[i]);
        std::free(n->Children);
        n->Children = nullptr;
        n->Count = 0;
        delete n;
        ++freed;
    }
    return freed;
}

QChar separatorAfter(const QString &path)
{
    return path.endsWith(u'/') || path.endsWith(u'\\') ? QChar() : QChar(u'/');
}

} // namespace

TFileUnit::~TFileUnit()
{
    freeChildren(Children, Count);
    delete descr_;
}

void TFileUnit::AddChild(TFileUnit *child)
{
    const qint32 capacity = capLog_ == 0 ? 0 : capLog_ == 0xff ? Count : qint32(1) << (capLog_ - 1);
    if (Count == capacity) {
        const quint32 wanted = std::bit_ceil(quint32(std::max(Count + 1, 4)));
        void *grown = std::realloc(Children, sizeof(TFileUnit *) * wanted);
        if (!grown)
            throw std::bad_alloc();
        Children = static_cast<TFileUnit **>(grown);
        capLog_ = quint8(std::countr_zero(wanted) + 1);
    }
    Children[Count++] = child;
    child->Parent = this;
    IsDir = true;
}

void TFileUnit::Compact()
{
    if (capLog_ == 0 || capLog_ == 0xff)
        return;
    if (Count == 0) {
        std::free(Children);
        Children = nullptr;
        capLog_ = 0;
        return;
    }
    if (void *shrunk = std::realloc(Children, sizeof(TFileUnit *) * size_t(Count)))
        Children = static_cast<TFileUnit **>(shrunk);
    capLog_ = 0xff;
}

QString TFileUnit::Path() const
{
    if (!Parent)
        return Name;
    // Collect the chain first: one allocation for the result.
    const TFileUnit *chain[kMaxTreeDepth + 2];
    int depth = 0;
    for (const TFileUnit *n = this; n && depth < kMaxTreeDepth + 2; n = n->Parent)
        chain[depth++] = n;
    QString path;
    for (int i = depth - 1; i >= 0; --i) {
        if (i != depth - 1) {
            const QChar sep = separatorAfter(path);
            if (!sep.isNull())
                path += sep;
        }
        path += chain[i]->Name;
    }
    return path;
}

void TFileUnit::SetDescr(const QString &text)
{
    if (text.isEmpty()) {
        delete descr_;
        descr_ = nullptr;
    } else if (descr_) {
        *descr_ = text;
    } else {
        descr_ = new QString(text);
    }
}

void ReturnFreeMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void FreeTree(TFileUnit &node)
{
    TFileUnit **children = node.Children;
    const qint32 count = node.Count;
    node.Children = nullptr;
    node.Count = 0;
    node.capLog_ = 0;
    // A large tree is a great many small blocks: once they are free, the memory goes back to
    // the system rather than staying with the process.
    if (freeChildren(children, count) >= kTrimAfterNodes)
        ReturnFreeMemory();
    node.Size = 0;
    node.Folders = 0;
    node.Files = 0;
    node.Parent = nullptr;
}

QString TooManyNodesText()
{
    return QStringLiteral("The folder tree holds more than %1 entries").arg(kMaxTreeNodes);
}

qint64 CountNodes(const TFileUnit &node)
{
    qint64 total = 0;
    std::vector<const TFileUnit *> pending{&node};
    while (!pending.empty()) {
        const TFileUnit *n = pending.back();
        pending.pop_back();
        ++total;
        for (qint32 i = 0; i < n->Count; ++i)
            pending.push_back(n->Children[i]);
    }
    return total;
}

// ---- reading ----

// Parses nodes straight out of the inflated buffer. A node is put into its parent's slot only
// once it and its subtree are complete, so whatever was built before an error is consistent.
class TTreeReader {
public:
    TTreeReader(const char *data, qint64 size, const TAnsiTable &table) : start_(data), cursor_(data, size), table_(table) {}

    qint64 consumed() const { return cursor_.Position() - start_; }

    void load(TFileUnit &root)
    {
        struct Frame {
            TFileUnit *node;
            qint32 wanted; // children the stream announced
            qint32 next;   // slot of the next child to read (counts down)
        };
        std::vector<Frame> frames;
        try {
            const qint32 count = readNode(root);
            if (root.IsDir && count > 0)
                frames.push_back({&root, count, count - 1});
            while (!frames.empty()) {
                Frame &top = frames.back();
                if (top.next < 0) {
                    TFileUnit *done = top.node;
                    done->Count = top.wanted;
                    frames.pop_back();
                    if (!frames.empty()) {
                        Frame &parent = frames.back();
                        parent.node->Children[parent.next--] = done;
                        done->Parent = parent.node;
                    }
                    continue;
                }
                if (int(frames.size()) >= kMaxTreeDepth)
                    throw ETreeFormat("Stored tree nested too deep");
                auto *child = new TFileUnit;
                qint32 childCount;
                try {
                    childCount = readNode(*child);
                } catch (...) {
                    delete child;
                    throw;
                }
                if (child->IsDir && childCount > 0) {
                    frames.push_back({child, childCount, childCount - 1});
                } else {
                    top.node->Children[top.next--] = child;
                    child->Parent = top.node;
                }
            }
        } catch (...) {
            // Keep what was read completely: the filled slots of the root move to the front;
            // nodes still being read go with their subtrees.
            for (size_t i = frames.size(); i-- > 0;) {
                Frame &f = frames[i];
                TFileUnit *n = f.node;
                const qint32 first = f.next + 1;
                const qint32 filled = f.wanted - first;
                for (qint32 k = 0; k < filled; ++k)
                    n->Children[k] = n->Children[first + k];
                n->Count = filled;
                if (i > 0)
                    delete n;
                else if (filled == 0)
                    FreeTree(*n);
                else
                    n->capLog_ = 0xff;
            }
            throw;
        }
    }

private:
    QString decode(const TShortString &s) const { return s.length > 0 ? table_.decodeName(s.bytes, s.length) : QString(); }

    // Fields of one node; returns the number of children that follow.
    qint32 readNode(TFileUnit &node)
    {
        TStoredNode stored;
        cursor_.ReadNode(stored);
        node.Name = decode(stored.name);
        node.Size = stored.size;
        node.Attr = stored.attr;
        node.Time = stored.time;
        node.Files = stored.files;
        node.Folders = stored.folders;
        node.SetDescr(decode(stored.descr));
        node.IsDir = stored.isDir;
        node.Incomplete = stored.reserved & kReservedIncomplete;
        const qint32 count = stored.count;
        nodes_ += 1;
        if (nodes_ > kMaxTreeNodes || count > kMaxTreeNodes - nodes_)
            throw ETreeFormat(TooManyNodesText().toStdString());
        if (count > 0) {
            node.Children = static_cast<TFileUnit **>(std::calloc(size_t(count), sizeof(TFileUnit *)));
            if (!node.Children)
                throw std::bad_alloc();
            node.capLog_ = 0xff;
        }
        return count;
    }

    const char *start_;
    TTreeCursor cursor_;
    const TAnsiTable &table_;
    qint64 nodes_ = 0;
};

void LoadTree(TStreamPacker &packer, TFileUnit &node, int charset)
{
    FreeTree(node);
    TMemoryStream &in = packer.OutStream;
    const char *start = in.Current();
    TTreeReader reader(start, in.Remaining(), TAnsiTable::forCharset(charset));
    try {
        reader.load(node);
    } catch (...) {
        in.SetPosition(in.Position() + reader.consumed());
        throw;
    }
    in.SetPosition(in.Position() + reader.consumed());
}

// ---- writing ----

void WriteTreeHeader(TMemoryStream &out)
{
    char header[16];
    qToLittleEndian<qint32>(12, header);
    header[4] = char(sizeof(kHeaderText) - 1);
    std::memcpy(header + 5, kHeaderText, sizeof(kHeaderText) - 1);
    out.Write(header, sizeof header);
}

void CheckTreeHeader(const QByteArray &start)
{
    if (start.size() < 4)
        throw ETreeFormat("Stored tree has no header");
    const qint32 n = qFromLittleEndian<qint32>(start.constData());
    if (n < 1 || n > 256)
        throw ETreeFormat("Bad header length in stored tree");
    if (start.size() < 4 + n)
        throw ETreeFormat("Stored tree cut short");
}

void SkipTreeHeader(TMemoryStream &in)
{
    char raw[4];
    if (in.Read(raw, 4) != 4)
        throw ETreeFormat("Stored tree has no header");
    const qint32 n = qFromLittleEndian<qint32>(raw);
    if (n < 1 || n > 256)
        throw ETreeFormat("Bad header length in stored tree");
    if (in.Remaining() < n)
        throw ETreeFormat("Stored tree cut short");
    in.SetPosition(in.Position() + n);
}

namespace {

void appendShortString(QByteArray &out, QStringView text)
{
    const qsizetype lenPos = out.size();
    out.append(4 + 1, '\0');
    TAnsiTable::encodeName(text, out, 255);
    const qint32 len = qint32(out.size() - lenPos - 5);
    qToLittleEndian<qint32>(len + 1, out.data() + lenPos);
    out[lenPos + 4] = char(len);
}

template <typename T> void appendLE(QByteArray &out, T v)
{
    char raw[sizeof(T)];
    qToLittleEndian<T>(v, raw);
    out.append(raw, sizeof raw);
}

void appendNode(QByteArray &out, const TFileUnit &n)
{
    appendShortString(out, n.Name);
    appendLE<qint64>(out, n.Size);
    appendLE<quint32>(out, n.Attr);
    appendLE<quint32>(out, n.Time);
    appendLE<qint32>(out, n.Files);
    appendLE<qint32>(out, n.Folders);
    appendLE<quint32>(out, n.Incomplete ? kReservedIncomplete : 0); // reserved
    appendShortString(out, n.Descr());
    out.append(char(n.IsDir ? 1 : 0));
    // A clear IsDir never carries children in the stored form.
    appendLE<qint32>(out, n.IsDir ? n.Count : 0);
}

} // namespace

void WriteTree(TMemoryStream &out, const TFileUnit &node, const std::function<void(qint64)> &progress)
{
    QByteArray buffer;
    buffer.reserve(1 << 16);
    qint64 written = 0;
    std::vector<const TFileUnit *> pending{&node};
    while (!pending.empty()) {
        const TFileUnit *n = pending.back();
        pending.pop_back();
        appendNode(buffer, *n);
        if (n->IsDir)
            for (qint32 i = 0; i < n->Count; ++i) // slot 0 pushed first, so it is written last
                pending.push_back(n->Children[i]);
        if (buffer.size() >= (1 << 16)) {
            out.Write(buffer.constData(), buffer.size());
            buffer.clear();
        }
        if (progress && (++written & 4095) == 0)
            progress(written);
    }
    out.Write(buffer.constData(), buffer.size());
    if (progress)
        progress(written);
}

void PackTree(TStreamPacker &packer, const TFileUnit &root, const std::function<void(qint64)> &progress)
{
    packer.InStream.Clear();
    WriteTreeHeader(packer.InStream);
    WriteTree(packer.InStream, root, progress);
    packer.InStream.SetPosition(0);
    packer.Action = TStreamAction::aCompress;
    packer.Method = TCompressionLevel::clMax;
    packer.Process();
}

QByteArray PackTree(const TFileUnit &root)
{
    TStreamPacker packer;
    PackTree(packer, root);
    return packer.OutStream.Bytes();
}

void UnpackTree(const QByteArray &blob, TFileUnit &root, int charset)
{
    TStreamPacker packer;
    UnpackTree(packer, blob, root, charset);
}

namespace {

// Follows the nodes while a stored tree is inflated: says when the whole tree is there, so that
// what follows it is never kept, and refuses at once what the stream cannot hold. Deflate stands
// for at most 1,032 bytes by one stored byte; nodes claimed beyond that, or beyond the most a
// tree may hold, are false. A node it cannot read is left to the reader to report.
class TTreeSkim {
public:
    explicit TTreeSkim(qint64 blobBytes) : mostBytes_(blobBytes * kMaxDeflateRatio) {}

    bool operator()(const char *data, qint64 size)
    {
        if (lost_)
            return false;
        if (at_ == 0) {
            if (size < 4)
                return false;
            const qint32 n = qFromLittleEndian<qint32>(data);
            if (n < 1 || n > 256)
                return lose();
            at_ = 4 + n;
        }
        while (pending_ > 0) {
            qint64 p = at_;
            qint32 n, m;
            if (const int r = lengthAt(data, size, p, n); r <= 0)
                return r < 0 ? lose() : false;
            p += 4 + n;
            const qint64 fields = p; // size, attributes, time, files, folders, reserved
            p += 28;
            if (const int r = lengthAt(data, size, p, m); r <= 0)
                return r < 0 ? lose() : false;
            p += 4 + m;
            if (size - p < 5)
                return false;
            const bool isDir = data[p] != 0;
            const qint32 count = qFromLittleEndian<qint32>(data + p + 1);
            p += 5;
            if (count < 0 || (!isDir && count != 0))
                return lose();
            ++nodes_;
            pending_ += count - 1;
            // In the reader's order: the children that cannot fit, then too many entries.
            if (p + pending_ * kMinStoredNode > mostBytes_)
                throw ETreeFormat("Child count beyond the end of the stored tree");
            if (nodes_ + pending_ > kMaxTreeNodes)
                throw ETreeFormat(TooManyNodesText().toStdString());
            if (nodes_ == 1 && isDir) {
                // The root's counts of the files and folders below it claim entries as well.
                const qint64 files = std::max<qint32>(0, qFromLittleEndian<qint32>(data + fields + 16));
                const qint64 folders = std::max<qint32>(0, qFromLittleEndian<qint32>(data + fields + 20));
                if (p + (files + folders) * kMinStoredNode > mostBytes_)
                    throw ETreeFormat("The stored tree claims more entries than its compressed data can hold");
            }
            at_ = p;
        }
        return true;
    }

private:
    // 1: a valid length and its bytes are there; 0: more bytes are needed; -1: no valid length.
    static int lengthAt(const char *data, qint64 size, qint64 p, qint32 &n)
    {
        if (size - p < 4)
            return 0;
        n = qFromLittleEndian<qint32>(data + p);
        if (n < 1 || n > 256)
            return -1;
        return size - p - 4 >= n ? 1 : 0;
    }
    bool lose()
    {
        lost_ = true;
        return false;
    }

    const qint64 mostBytes_;
    qint64 at_ = 0;      // where the next node starts
    qint64 pending_ = 1; // nodes announced and not read yet
    qint64 nodes_ = 0;
    bool lost_ = false;
};

} // namespace

void InflateTree(TStreamPacker &packer, const QByteArray &blob)
{
    // The header first: what is no tree costs a few bytes of inflating, not the whole limit.
    CheckTreeHeader(InflateStart(blob, 4 + 256));
    packer.Action = TStreamAction::aDecompress;
    packer.MaxOutput = std::min(kMaxInflatedTree, qint64(blob.size()) * kMaxDeflateRatio);
    packer.Enough = TTreeSkim(blob.size());
    packer.InStream.Assign(blob);
    try {
        packer.Process();
    } catch (...) {
        packer.Enough = nullptr;
        throw;
    }
    packer.Enough = nullptr;
    packer.OutStream.SetPosition(0);
    SkipTreeHeader(packer.OutStream);
}

void UnpackTree(TStreamPacker &packer, const QByteArray &blob, TFileUnit &root, int charset)
{
    FreeTree(root);
    InflateTree(packer, blob);
    LoadTree(packer, root, charset);
}

} // namespace drive
