#pragma once
// The blocks a dataset's rows are read into, and a reading paused after its first part.
#include "platform/db/LargeBlocks.h"
#include "platform/db/PageToucher.h"
#include "platform/db/Statement.h"

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

namespace platform::db {

// Rows read are packed into blocks, many rows each, so that reading a list makes no heap
// allocation per row; each row is encoded straight into its block, value by value. Blocks grow
// from small (a lookup table of a few rows stays small) to a large page's size, mapped on their
// own; a row too long for a block gets a block of its own. The rest of a list read in parts takes
// its full-size blocks ready from a page toucher.
class RowBlocks {
public:
    static constexpr qsizetype kMaxBlock = qsizetype(kMappedBlock);
    // Full-size blocks kept on their way while the rest of a list is read.
    static constexpr size_t kAhead = 2;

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

    // From now on full-size blocks come ready from a thread of their own, the first ones made
    // ready at once. Without a thread to spare the blocks are made as they are needed.
    void touchAhead()
    {
        try {
            m_toucher = std::make_unique<PageToucher>(
                size_t(kMaxBlock), [](size_t size) -> void * { return newBlock(size).release(); },
                [](void *p, size_t size) noexcept { BlockFree{size}(static_cast<char *>(p)); });
            m_toucher->prepare(kAhead);
        } catch (const std::system_error &) {
            m_toucher.reset();
        }
    }

    std::vector<Block> blocks;

private:
    Q_NEVER_INLINE char *moved(char *out, qsizetype n)
    {
        const qsizetype written = out - m_row;
        m_size = std::min<qsizetype>(m_size * 2, kMaxBlock);
        const qsizetype size = std::max(written + n, m_size);
        Block ready;
        if (m_toucher && size == kMaxBlock)
            ready = Block(static_cast<char *>(m_toucher->take(kAhead)), BlockFree{size_t(size)});
        blocks.push_back(ready ? std::move(ready) : newBlock(size_t(size)));
        char *block = blocks.back().get();
        if (written > 0)
            memcpy(block, m_row, size_t(written));
        m_row = block;
        m_end = block + size;
        return block + written;
    }

    qsizetype m_size = 2048;
    char *m_row = nullptr;
    char *m_end = nullptr;
    std::unique_ptr<PageToucher> m_toucher;
};

class RestThread;

// A reading paused after its first part: the statement where it stopped and the blocks its rows
// are in; or, for a list read on a connection of its own, the thread that reads the rest and
// holds both.
struct TPausedReading {
    TPausedReading();
    ~TPausedReading();
    TPausedReading(const TPausedReading &) = delete;
    TPausedReading &operator=(const TPausedReading &) = delete;
    Statement stmt;
    RowBlocks blocks;
    int first = 0;
    int n = 0;
    std::unique_ptr<RestThread> thread;
};

} // namespace platform::db
