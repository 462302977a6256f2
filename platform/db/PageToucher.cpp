#include "platform/db/PageToucher.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform::db {

void preferLargePages(const void *p, size_t n)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLarge = std::uintptr_t(2) << 20;
    const auto from = reinterpret_cast<std::uintptr_t>(p) & ~(kLarge - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(p) + n + kLarge - 1) & ~(kLarge - 1);
    // Only advice: where it is not taken, the pages come one at a time as before.
    (void)madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
#else
    (void)p;
    (void)n;
#endif
}

PageToucher::PageToucher(size_t blockSize) : m_blockSize(blockSize), m_thread([this] { run(); }) {}

PageToucher::~PageToucher()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

std::unique_ptr<char[]> PageToucher::take(size_t ahead)
{
    std::unique_ptr<char[]> block;
    size_t more = 0;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_ready.empty()) {
            block = std::move(m_ready.back());
            m_ready.pop_back();
        }
        const size_t onTheirWay = m_ready.size() + m_todo.size() + (m_touching ? 1 : 0);
        more = ahead > onTheirWay ? ahead - onTheirWay : 0;
    }
    if (more > 0) {
        std::vector<std::unique_ptr<char[]>> fresh;
        for (size_t i = 0; i < more; ++i)
            fresh.push_back(std::make_unique_for_overwrite<char[]>(m_blockSize));
        {
            const std::lock_guard lock(m_mutex);
            for (auto &b : fresh)
                m_todo.push_back(std::move(b));
        }
        m_wake.notify_one();
    }
    return block;
}

void PageToucher::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_todo.empty(); });
        if (m_stop)
            return;
        std::unique_ptr<char[]> block = std::move(m_todo.back());
        m_todo.pop_back();
        m_touching = true;
        lock.unlock();
        preferLargePages(block.get(), m_blockSize);
        volatile char *p = block.get();
        for (size_t i = 0; i < m_blockSize; i += kPage)
            p[i] = 0;
        lock.lock();
        m_touching = false;
        m_ready.push_back(std::move(block));
    }
}

} // namespace platform::db
