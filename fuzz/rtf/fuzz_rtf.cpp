// Feeds arbitrary bytes to the RTF reader, then writes and reads the result again.
// Run: build-fuzz/fuzz/fuzz_rtf -max_len=65536 tests/platform/rtf/fixtures
#include "platform/rtf/Rtf.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray input = QByteArray("{\\rtf1 ");
    input.append(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument doc;
    platform::rtf::readRtf(input, &doc);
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
