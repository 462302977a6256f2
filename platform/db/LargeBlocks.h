#pragma once
// Memory for the rows of long lists. The first write into a page the system has just handed out
// costs far more than the rows written into it (under a virtual machine, ten microseconds and
// more for each 4 KB page), so full-size row blocks are mapped on their own, aligned to the
// system's large pages and asking for them: one fault then readies 2 MB.
#include <cstddef>
#include <memory>

namespace platform::db {

// Frees a block made by newBlock, knowing how it was made by its size.
struct BlockFree {
    size_t size = 0;
    void operator()(char *p) const noexcept;
};
using Block = std::unique_ptr<char[], BlockFree>;

// The size of a block mapped on its own: the system's large page.
constexpr size_t kMappedBlock = size_t(2) << 20;

// A block of size bytes, its contents unset: one of kMappedBlock is mapped on its own, aligned
// to it; any other comes from the heap. Throws std::bad_alloc when there is no memory.
Block newBlock(size_t size);

// The bytes of the blocks mapped on their own now, in this copy of the dataset layer: the heap's
// count does not see them.
size_t mappedBlockBytes();

} // namespace platform::db
