// Feeds arbitrary bytes to the CDDB entry parser; what it read must survive build and parse.
// Run: build-fuzz/fuzz/fuzz_xmcd -max_len=8192
#include "platform/cddb/Xmcd.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const platform::XmcdEntry first = platform::parseXmcd(input);
    const QString built = platform::buildXmcd(first);
    platform::XmcdEntry second = platform::parseXmcd(built.toUtf8());
    if (first.comments.isEmpty())
        second.comments.clear(); // the builder always writes the "# xmcd" header
    if (!(second == first) || platform::buildXmcd(second) != built) {
        fprintf(stderr, "round trip changed the entry:\n%s\n", qPrintable(built));
        abort();
    }
    return 0;
}
