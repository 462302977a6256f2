// Volume identification over arbitrary bytes: the input is the start of a medium, and the
// offsets its structures point to are folded back into it so that they hit real data.
#include "platform/system/Volumes.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray image(reinterpret_cast<const char *>(data), qsizetype(size));
    platform::VolumeIdent id;
    platform::identifyVolume([&image](qint64 offset, qint64 length) -> QByteArray {
        if (image.isEmpty() || offset < 0 || length <= 0)
            return QByteArray();
        if (offset >= image.size())
            offset %= image.size();
        return image.mid(qsizetype(offset), qsizetype(std::min<qint64>(length, 1 << 20)));
    }, id);
    return 0;
}
