// What the CDDB entry parser read from arbitrary bytes must survive build and parse. Entries
// up to 2 KiB: the rules of the round trip do not change with the size, and the parser alone
// takes larger ones (fuzz_xmcd).
// Run: build-fuzz/fuzz/fuzz_xmcd_round_trip -max_len=2048
#include "platform/cddb/Xmcd.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 2048)
        return 0;
    const platform::XmcdEntry first = platform::parseXmcd(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QString built = platform::buildXmcd(first);
    platform::XmcdEntry second = platform::parseXmcd(built.toUtf8());
    if (first.comments.isEmpty())
        second.comments.clear(); // the builder always writes the "# xmcd" header
    // The builder is a function of the entry alone: an equal entry builds the same text.
    if (!(second == first)) {
        fprintf(stderr, "round trip changed the entry:\n%s\n", qPrintable(built));
        abort();
    }
    return 0;
}
