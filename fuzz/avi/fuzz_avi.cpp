// Feeds arbitrary bytes as an AVI file to the header reader: it reads or refuses, never more.
// Run: build-fuzz/fuzz/fuzz_avi -max_len=8192
#include "video/AviInfo.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The bytes as the reader takes them from a file of this size (inputs are shorter than the
    // part of a file it reads), without the file.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const reel::TAviInfo untouched{QStringLiteral("size"), QStringLiteral("screen"), QStringLiteral("codec")};
    reel::TAviInfo info = untouched;
    if (reel::ParseAviHeader(bytes, qint64(size), info) == reel::TAviRead::NotVideo) {
        if (info.FileSize != untouched.FileSize || info.ScrSize != untouched.ScrSize || info.Codec != untouched.Codec) {
            fprintf(stderr, "a refused file changed the film's data\n");
            abort();
        }
    } else if (size < 72 || info.ScrSize.isEmpty()) {
        fprintf(stderr, "accepted a file that cannot be an AVI file\n");
        abort();
    }
    return 0;
}
