#pragma once
// Full-size row blocks made ready ahead of a reading, on a thread of its own: where the system
// gives no large pages, the first write into each page costs far more than the rows written into
// it, and another core can pay for that while this one reads.
#include "platform/db/LargeBlocks.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::db {

class PageToucher {
public:
    static constexpr size_t kPage = 4096;

    // Throws std::system_error when no thread can be started.
    explicit PageToucher(size_t blockSize);
    ~PageToucher();
    PageToucher(const PageToucher &) = delete;
    PageToucher &operator=(const PageToucher &) = delete;

    // A block whose pages are in, or null when none is ready yet. Keeps `ahead` blocks on their
    // way.
    Block take(size_t ahead);

private:
    void run();

    const size_t m_blockSize;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Block> m_todo;
    std::vector<Block> m_ready;
    bool m_touching = false;
    bool m_stop = false;
    std::thread m_thread; // last: started once the rest is made
};

} // namespace platform::db
