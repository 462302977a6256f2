#pragma once
// Memory made ready ahead of a reading, on a thread of its own: where the system gives no large
// pages, the first write into each page costs far more than the rows written into it, and
// another core can pay for that while this one reads. The pieces are made by the thread that
// asks for them and freed by whoever takes them (or by the toucher, those never taken); its own
// thread only writes into each page of those it was handed, then hands them back.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::db {

class PageToucher {
public:
    static constexpr size_t kPage = 4096;
    using Make = void *(*)(size_t size);
    using Free = void (*)(void *piece, size_t size) noexcept;

    // Pieces of size bytes, made by make and freed by free. Throws std::system_error when no
    // thread can be started.
    PageToucher(size_t size, Make make, Free free);
    ~PageToucher();
    PageToucher(const PageToucher &) = delete;
    PageToucher &operator=(const PageToucher &) = delete;

    // A piece whose pages are in, the caller's to free, or null when none is ready yet. Keeps
    // `ahead` pieces on their way.
    void *take(size_t ahead);
    // Sets `ahead` pieces on their way, taking none.
    void prepare(size_t ahead);

private:
    void run();

    const size_t m_size;
    const Make m_make;
    const Free m_free;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<void *> m_todo;
    std::vector<void *> m_ready;
    bool m_touching = false;
    bool m_stop = false;
    std::thread m_thread; // last: started once the rest is made
};

} // namespace platform::db
