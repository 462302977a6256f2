#include "platform/core/PluginContract.h"

#include <QProgressBar>

#include <cstring>

namespace platform::plugin {

void writeShortString(unsigned char *buffer, const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() > 255) {
        int cut = 255;
        // Step back over continuation bytes so that no character is split.
        while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        bytes.truncate(cut);
    }
    buffer[0] = static_cast<unsigned char>(bytes.size());
    std::memcpy(buffer + 1, bytes.constData(), size_t(bytes.size()));
}

QString readShortString(const unsigned char *buffer)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(buffer + 1), buffer[0]);
}

int progressPosition(int index, int count)
{
    if (count <= 1)
        return 100;
    return int(qint64(index) * 100 / (count - 1));
}

void setProgress(QProgressBar *bar, int position)
{
    if (!bar)
        return;
    bar->setValue(position);
    bar->repaint();
}

void runProgressProtocol(QProgressBar *bar, int count, const std::function<void(int)> &open)
{
    try {
        for (int i = 0; i < count; ++i) {
            if (open)
                open(i);
            setProgress(bar, progressPosition(i, count));
        }
    } catch (...) {
        setProgress(bar, 0);
        throw;
    }
    setProgress(bar, 0);
}

} // namespace platform::plugin
