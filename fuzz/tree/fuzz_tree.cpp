// Stored trees travel with catalogues, so their blobs are outside input: inflate and parse any
// bytes, either as a zlib blob (first byte even) or as already inflated data (odd). Kept inputs:
// fuzz/tree/regressions (a zlib bomb, a blob of two million entries).
#include "disks/SPacker.h"
#include "disks/UMyType.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool raw = data[0] & 1;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    drive::TStreamPacker packer;
    drive::TFileUnit root;
    try {
        if (raw) {
            packer.OutStream.Assign(bytes);
            drive::SkipTreeHeader(packer.OutStream);
            drive::LoadTree(packer, root);
        } else {
            drive::UnpackTree(packer, bytes, root); // as the windows read a stored blob
        }
    } catch (const drive::ETreeFormat &) {
    }
    if (drive::CountNodes(root) > drive::kMaxTreeNodes)
        abort();
    // Whatever was kept must be walkable and writable again.
    drive::TMemoryStream out;
    drive::WriteTree(out, root);
    (void)root.Path();
    drive::FreeTree(root);
    return 0;
}
