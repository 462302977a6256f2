#include "platform/db/PageToucher.h"

namespace platform::db {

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

Block PageToucher::take(size_t ahead)
{
    Block block;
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
        std::vector<Block> fresh;
        for (size_t i = 0; i < more; ++i)
            fresh.push_back(newBlock(m_blockSize));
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
        Block block = std::move(m_todo.back());
        m_todo.pop_back();
        m_touching = true;
        lock.unlock();
        volatile char *p = block.get();
        for (size_t i = 0; i < m_blockSize; i += kPage)
            p[i] = 0;
        lock.lock();
        m_touching = false;
        m_ready.push_back(std::move(block));
    }
}

} // namespace platform::db
