/*
 * A second thread writes into each 4 KB page of pieces so the first-write cost falls off the
 * reading thread. prepare makes pieces on the caller's thread and queues them in m_todo; run
 * touches one at a time outside the lock, then moves it to m_ready, where take hands it out. The
 * mutex guards both lists and m_touching.
 */
#include "platform/db/PageToucher.h"

namespace platform::db {

PageToucher::PageToucher(size_t size, Make make, Free free)
    : m_size(size), m_make(make), m_free(free), m_thread([this] { run(); })
{
}

PageToucher::~PageToucher()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
    // After join the thread has stopped at its wait, so every piece left is in one of these lists
    // and none is being written.
    for (void *p : m_todo)
        m_free(p, m_size);
    for (void *p : m_ready)
        m_free(p, m_size);
}

void *PageToucher::take(size_t ahead)
{
    void *piece = nullptr;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_ready.empty()) {
            piece = m_ready.back();
            m_ready.pop_back();
        }
    }
    try {
        prepare(ahead);
    } catch (...) {
        // A failed top-up must not lose the piece already taken.
        if (piece)
            m_free(piece, m_size);
        throw;
    }
    return piece;
}

void PageToucher::prepare(size_t ahead)
{
    size_t more = 0;
    {
        const std::lock_guard lock(m_mutex);
        // A piece being touched counts too: with ahead 3, one ready, one queued and one touching,
        // more is 0.
        const size_t onTheirWay = m_ready.size() + m_todo.size() + (m_touching ? 1 : 0);
        more = ahead > onTheirWay ? ahead - onTheirWay : 0;
    }
    if (more == 0)
        return;
    std::vector<void *> fresh;
    fresh.reserve(more);
    try {
        for (size_t i = 0; i < more; ++i)
            fresh.push_back(m_make(m_size));
        const std::lock_guard lock(m_mutex);
        m_todo.insert(m_todo.end(), fresh.begin(), fresh.end());
    } catch (...) {
        for (void *p : fresh)
            m_free(p, m_size);
        throw;
    }
    m_wake.notify_one();
}

void PageToucher::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_todo.empty(); });
        if (m_stop)
            return;
        void *piece = m_todo.back();
        m_todo.pop_back();
        m_touching = true;
        lock.unlock();
        // Volatile keeps the writes from being dropped, since nothing reads them.
        volatile char *p = static_cast<char *>(piece);
        for (size_t i = 0; i < m_size; i += kPage)
            p[i] = 0;
        lock.lock();
        m_touching = false;
        m_ready.push_back(piece);
    }
}

} // namespace platform::db
