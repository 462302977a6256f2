#pragma once
// Full-size row blocks made ready ahead of a reading, on a thread of its own: the first write
// into a page the system has just handed out costs far more than the rows written into it, and
// another core can pay for that while this one reads. The blocks are allocated and freed by the
// reading's thread; this one only writes into each page of those it was handed, then hands them
// back.
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::db {

// Asks the system to back the 2 MB spans that [p, p + n) lies in with large pages where it can:
// one fault then makes 2 MB ready instead of 4 KB, and the first write into fresh memory is
// what reading a long list spends most on. Nothing happens where the system has none to give.
void preferLargePages(const void *p, size_t n);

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
    std::unique_ptr<char[]> take(size_t ahead);

private:
    void run();

    const size_t m_blockSize;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::unique_ptr<char[]>> m_todo;
    std::vector<std::unique_ptr<char[]>> m_ready;
    bool m_touching = false;
    bool m_stop = false;
    std::thread m_thread; // last: started once the rest is made
};

} // namespace platform::db
