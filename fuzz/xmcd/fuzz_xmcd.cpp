// Feeds arbitrary bytes to the CDDB entry parser: any entry reads, whatever it holds.
// Run: build-fuzz/fuzz/fuzz_xmcd -max_len=2048
#include "platform/cddb/Xmcd.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const platform::XmcdEntry e = platform::parseXmcd(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    (void)e.discIds();
    return 0;
}
