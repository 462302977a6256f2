// What the RTF reader made of arbitrary bytes must survive writing and reading again.
// Run: build-fuzz/fuzz/fuzz_rtf_round_trip -max_len=2048 fuzz/rtf/seeds
#include "fuzz/rtf/RtfInput.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTextDocument doc;
    readInput(data, size, doc);
    const QString text = doc.toPlainText();
    QTextDocument again;
    platform::rtf::readRtf(platform::rtf::writeRtf(&doc), &again);
    if (again.toPlainText() != text) {
        // what was read must survive a round trip
        fprintf(stderr, "first:  %s\nsecond: %s\n", qPrintable(text.toHtmlEscaped()), qPrintable(again.toPlainText().toHtmlEscaped()));
        abort();
    }
    return 0;
}
