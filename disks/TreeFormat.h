#pragma once
// The stored tree's node format as read: the error a tree that cannot be read raises, and the one
// checked cursor that reads a node's fields in their stored order, for every reader of the trees.
#include <QtEndian>
#include <QtGlobal>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace drive {

// A stored tree that cannot be read (damaged compressed data, bad lengths, cut short).
class ETreeFormat : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A short string as it stands in the tree's bytes: int32 n (1..256), one length byte, n - 1 bytes.
struct TShortString {
    const char *bytes = nullptr;
    int length = 0;
};

// One node's fields as stored; its strings point into the tree's bytes.
struct TStoredNode {
    TShortString name, descr;
    qint64 size = 0;
    quint32 attr = 0, time = 0;
    qint32 files = 0, folders = 0;
    qint32 count = 0; // children that follow, last slot first
    quint32 reserved = 0;
    bool isDir = false;
};

// Every node takes at least this many bytes, so a larger child count cannot be true.
constexpr qint64 kMinStoredNode = 4 + 1 + 8 + 4 * 5 + 4 + 1 + 1 + 4;

// Reads the nodes of an inflated tree (after its header) one after the other; what would read
// past the end or cannot be true raises ETreeFormat.
class TTreeCursor {
public:
    TTreeCursor(const char *data, qint64 size) : p_(data), end_(data + size) {}

    const char *Position() const { return p_; }

    void ReadNode(TStoredNode &node)
    {
        node.name = shortString("name");
        need(8);
        node.size = qFromLittleEndian<qint64>(p_);
        p_ += 8;
        node.attr = quint32(int32());
        node.time = quint32(int32());
        node.files = int32();
        node.folders = int32();
        node.reserved = quint32(int32());
        node.descr = shortString("description");
        need(1);
        node.isDir = *p_++ != 0;
        node.count = int32();
        if (node.count < 0)
            throw ETreeFormat("Negative child count in stored tree");
        if (!node.isDir && node.count != 0)
            throw ETreeFormat("Children under a file in stored tree");
        if (qint64(node.count) * kMinStoredNode > end_ - p_)
            throw ETreeFormat("Child count beyond the end of the stored tree");
    }

private:
    void need(qint64 n) const
    {
        if (end_ - p_ < n)
            throw ETreeFormat("Stored tree cut short");
    }
    qint32 int32()
    {
        need(4);
        const qint32 v = qFromLittleEndian<qint32>(p_);
        p_ += 4;
        return v;
    }
    TShortString shortString(const char *what)
    {
        const qint32 n = int32();
        if (n < 1 || n > 256)
            throw ETreeFormat(std::string("Bad length of ") + what + " in stored tree");
        need(n);
        const TShortString s{p_ + 1, std::min<int>(static_cast<unsigned char>(*p_), n - 1)};
        p_ += n;
        return s;
    }

    const char *p_;
    const char *end_;
};

} // namespace drive
