#pragma once
// What both RTF targets share: the application a document needs, and arbitrary bytes read as
// the body of an RTF text into a document.
#include "platform/rtf/Rtf.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

inline void readInput(const uint8_t *data, size_t size, QTextDocument &doc)
{
    QByteArray input = QByteArray("{\\rtf1 ");
    input.append(reinterpret_cast<const char *>(data), qsizetype(size));
    platform::rtf::readRtf(input, &doc);
}
