#include "platform/db/LargeBlocks.h"

#include <atomic>
#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform::db {

namespace {

std::atomic<size_t> g_mapped{0};

} // namespace

Block newBlock(size_t size)
{
#if defined(__linux__)
    if (size == kMappedBlock) {
        // Mapped twice as large, then cut down to the aligned span: a large page can only back
        // a span that is aligned and wholly in one mapping, which the heap's blocks are not.
        const size_t span = 2 * kMappedBlock;
        void *m = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED)
            throw std::bad_alloc();
        const auto at = reinterpret_cast<std::uintptr_t>(m);
        const auto aligned = (at + kMappedBlock - 1) & ~(std::uintptr_t(kMappedBlock) - 1);
        if (aligned > at)
            munmap(m, aligned - at);
        if (aligned + kMappedBlock < at + span)
            munmap(reinterpret_cast<void *>(aligned + kMappedBlock), at + span - aligned - kMappedBlock);
        auto *p = reinterpret_cast<char *>(aligned);
#if defined(MADV_HUGEPAGE)
        // Only advice: nothing changes where the system has no large pages to give.
        (void)madvise(p, kMappedBlock, MADV_HUGEPAGE);
#endif
        g_mapped.fetch_add(kMappedBlock, std::memory_order_relaxed);
        return Block(p, BlockFree{size});
    }
#endif
    return Block(new char[size], BlockFree{size});
}

void BlockFree::operator()(char *p) const noexcept
{
#if defined(__linux__)
    if (size == kMappedBlock) {
        munmap(p, kMappedBlock);
        g_mapped.fetch_sub(kMappedBlock, std::memory_order_relaxed);
        return;
    }
#endif
    delete[] p;
}

size_t mappedBlockBytes() { return g_mapped.load(std::memory_order_relaxed); }

} // namespace platform::db
