#include "AnsiTable.h"

#include "platform/core/CodePage.h"

#include <map>
#include <memory>
#include <mutex>

namespace drive {

TAnsiTable::TAnsiTable(int charset)
{
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    const QString text = platform::decodeAnsi(all, charset);
    std::fill(std::begin(fromUnicode_), std::end(fromUnicode_), 0);
    for (int i = 0; i < 256; ++i) {
        const char16_t c = i < text.size() ? char16_t(text.at(i).unicode()) : char16_t(0xfffd);
        toUnicode_[i] = c;
        if (c != 0xfffd && fromUnicode_[c] == 0)
            fromUnicode_[c] = static_cast<unsigned char>(i);
    }
}

const TAnsiTable &TAnsiTable::forCharset(int charset)
{
    static std::mutex lock;
    static std::map<QByteArray, std::unique_ptr<TAnsiTable>> tables;
    const QByteArray name = platform::codePageName(charset);
    std::lock_guard<std::mutex> guard(lock);
    auto &slot = tables[name];
    if (!slot)
        slot.reset(new TAnsiTable(charset));
    return *slot;
}

QString TAnsiTable::decode(const char *bytes, int length) const
{
    QString s(length, Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(s.data());
    for (int i = 0; i < length; ++i)
        d[i] = toUnicode_[static_cast<unsigned char>(bytes[i])];
    return s;
}

void TAnsiTable::encode(QStringView text, QByteArray &out, int maxBytes) const
{
    const qsizetype n = std::min<qsizetype>(text.size(), maxBytes);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        const unsigned char b = fromUnicode_[c];
        out.append(b != 0 || c == 0 ? char(b) : '?');
    }
}

} // namespace drive
