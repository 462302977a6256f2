#pragma once
// The blocks a dataset's rows are read into, and a reading paused after its first part.
#include "platform/db/Statement.h"

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace platform::db {

// Rows read are packed into blocks, many rows each, so that reading a list makes no heap
// allocation per row; each row is encoded straight into its block, value by value. Blocks grow
// from small (a lookup table of a few rows stays small) to 1 MB; a row too long for a block gets
// a block of its own.
class RowBlocks {
public:
    // Where the next value of the row being written goes, with room for n bytes: out, or the
    // same place in a new block the row so far has been moved to.
    char *room(char *out, qsizetype n) { return n <= m_end - out ? out : moved(out, n); }

    // Where a row begins.
    char *start() const { return m_row; }

    // The row written from start() up to end; the next one begins there.
    QByteArray keep(char *end)
    {
        const qsizetype n = end - m_row;
        if (n == 0)
            return QByteArray("", 0); // empty, not null
        const QByteArray view = QByteArray::fromRawData(m_row, n);
        m_row = end;
        return view;
    }

    std::vector<std::unique_ptr<char[]>> blocks;

private:
    Q_NEVER_INLINE char *moved(char *out, qsizetype n)
    {
        const qsizetype written = out - m_row;
        m_size = std::min<qsizetype>(m_size * 2, kMaxBlock);
        const qsizetype size = std::max(written + n, m_size);
        blocks.push_back(std::make_unique_for_overwrite<char[]>(size_t(size)));
        char *block = blocks.back().get();
        if (written > 0)
            memcpy(block, m_row, size_t(written));
        m_row = block;
        m_end = block + size;
        return block + written;
    }

    static constexpr qsizetype kMaxBlock = qsizetype(1) << 20;
    qsizetype m_size = 2048;
    char *m_row = nullptr;
    char *m_end = nullptr;
};

// A reading paused after its first part: the statement where it stopped and the blocks its rows
// are in.
struct TPausedReading {
    Statement stmt;
    RowBlocks blocks;
    int first = 0;
    int n = 0;
};

} // namespace platform::db
