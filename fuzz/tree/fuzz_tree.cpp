// Stored trees travel with catalogues, so their blobs are outside input: inflate and parse any
// bytes, either as a zlib blob or (first byte odd) as already inflated data.
#include "disks/SPacker.h"
#include "disks/UMyType.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool raw = data[0] & 1;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    drive::TStreamPacker packer;
    packer.Action = drive::TStreamAction::aDecompress;
    packer.MaxOutput = 4 << 20;
    drive::TFileUnit root;
    try {
        if (raw) {
            packer.OutStream.Assign(bytes);
        } else {
            packer.InStream.Assign(bytes);
            packer.Process();
        }
        drive::SkipTreeHeader(packer.OutStream);
        drive::LoadTree(packer, root);
    } catch (const drive::ETreeFormat &) {
    }
    // Whatever was kept must be walkable and writable again.
    drive::TMemoryStream out;
    drive::WriteTree(out, root);
    (void)root.Path();
    drive::FreeTree(root);
    return 0;
}
