// Feeds arbitrary bytes to the RTF reader: any text reads into a document.
// Run: build-fuzz/fuzz/fuzz_rtf -max_len=4096 fuzz/rtf/seeds
#include "fuzz/rtf/RtfInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTextDocument doc;
    readInput(data, size, doc);
    return 0;
}
