#pragma once
// Row encoding: per column a tag byte, then the value.
//   0 null, 1 integer (zigzag varint), 2 double (8 bytes), 3 text (varint length + UTF-8),
//   4 blob (varint length + bytes)
// The dataset keeps every row in this form; readers and writers use the helpers below.
#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstring>

namespace platform::db::rowcode {

enum : char { tagNull = 0, tagInt = 1, tagFloat = 2, tagText = 3, tagBlob = 4 };

inline quint64 getVarint(const char *&p)
{
    quint64 v = 0;
    int shift = 0;
    for (;;) {
        const auto b = static_cast<unsigned char>(*p++);
        v |= quint64(b & 0x7f) << shift;
        if (!(b & 0x80))
            return v;
        shift += 7;
    }
}

inline qint64 getInt(const char *&p)
{
    const quint64 z = getVarint(p);
    return qint64((z >> 1) ^ (~(z & 1) + 1));
}

// The same encoding written straight into memory the caller has made room in (at most
// kMaxIntSize bytes for an integer, 1 + kMaxVarintSize + n for text or a blob); returns the end.
constexpr int kMaxVarintSize = 10;
constexpr int kMaxIntSize = 1 + kMaxVarintSize;

inline char *writeVarint(char *out, quint64 v)
{
    while (v >= 0x80) {
        *out++ = char((v & 0x7f) | 0x80);
        v >>= 7;
    }
    *out++ = char(v);
    return out;
}

inline char *writeInt(char *out, qint64 v)
{
    *out++ = tagInt;
    return writeVarint(out, (quint64(v) << 1) ^ quint64(v >> 63));
}

inline char *writeDouble(char *out, double d)
{
    *out++ = tagFloat;
    memcpy(out, &d, sizeof d);
    return out + sizeof d;
}

inline char *writeBytes(char *out, char tag, const char *p, qsizetype n)
{
    *out++ = tag;
    out = writeVarint(out, quint64(n));
    if (n > 0)
        memcpy(out, p, size_t(n));
    return out + n;
}

// The same, appended to a row being built.
inline void putVarint(QByteArray &out, quint64 v)
{
    char buf[kMaxVarintSize];
    out.append(buf, writeVarint(buf, v) - buf);
}

inline void putInt(QByteArray &out, qint64 v)
{
    char buf[kMaxIntSize];
    out.append(buf, writeInt(buf, v) - buf);
}

inline void putDouble(QByteArray &out, double d)
{
    char buf[1 + sizeof d];
    out.append(buf, writeDouble(buf, d) - buf);
}

inline void putBytes(QByteArray &out, char tag, const char *p, qsizetype n)
{
    char head[1 + kMaxVarintSize];
    head[0] = tag;
    out.append(head, writeVarint(head + 1, quint64(n)) - head);
    out.append(p, n);
}

inline void putValue(QByteArray &out, const QVariant &v)
{
    if (v.isNull() || !v.isValid()) {
        out.append(tagNull);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        putInt(out, v.toLongLong());
        return;
    case QMetaType::Bool:
        putInt(out, v.toBool() ? 1 : 0);
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        putDouble(out, v.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        putBytes(out, tagBlob, b.constData(), b.size());
        return;
    }
    default: {
        const QByteArray b = v.toString().toUtf8();
        putBytes(out, tagText, b.constData(), b.size());
        return;
    }
    }
}

inline void skipValue(const char *&p)
{
    switch (*p++) {
    case tagNull: return;
    case tagInt: getVarint(p); return;
    case tagFloat: p += 8; return;
    default: {
        const quint64 n = getVarint(p);
        p += n;
        return;
    }
    }
}

inline QVariant readValue(const char *&p)
{
    switch (*p++) {
    case tagNull: return QVariant();
    case tagInt: return QVariant(getInt(p));
    case tagFloat: {
        double d;
        memcpy(&d, p, sizeof d);
        p += 8;
        return QVariant(d);
    }
    case tagText: {
        const quint64 n = getVarint(p);
        QString s = QString::fromUtf8(p, qsizetype(n));
        p += n;
        return QVariant(s);
    }
    default: {
        const quint64 n = getVarint(p);
        QByteArray b(p, qsizetype(n));
        p += n;
        return QVariant(b);
    }
    }
}

} // namespace platform::db::rowcode
