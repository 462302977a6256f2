#pragma once
// The byte buffer and the zlib packer that stored trees are written and read through.
#include <QByteArray>

#include <cstring>
#include <functional>

namespace drive {

// A growable byte buffer with a read/write position.
class TMemoryStream {
public:
    // Empties the buffer; its room stays for the next content (a packer reused for many trees
    // does not allocate again).
    void Clear() { data_.resize(0); pos_ = 0; }
    // Empties the buffer and gives its room back.
    void Release() { data_ = QByteArray(); pos_ = 0; }
    qint64 Size() const { return data_.size(); }
    qint64 Position() const { return pos_; }
    void SetPosition(qint64 pos) { pos_ = pos < 0 ? 0 : (pos > Size() ? Size() : pos); }
    // Writes at the position, growing the buffer as needed.
    void Write(const void *bytes, qint64 length);
    // Reads up to length bytes; returns how many were read.
    qint64 Read(void *bytes, qint64 length);
    const QByteArray &Bytes() const { return data_; }
    // Replaces the content; the position goes to 0.
    void Assign(const QByteArray &bytes) { data_ = bytes; pos_ = 0; }
    QByteArray &Buffer() { return data_; }
    const char *Current() const { return data_.constData() + pos_; }
    qint64 Remaining() const { return Size() - pos_; }

private:
    QByteArray data_;
    qint64 pos_ = 0;
};

enum class TStreamAction { aCompress, aDecompress };
enum class TCompressionLevel { clNone, clFastest, clDefault, clMax };

// Compresses InStream into OutStream with zlib, or inflates it back, entirely in memory.
class TStreamPacker {
public:
    TStreamAction Action = TStreamAction::aCompress;
    TCompressionLevel Method = TCompressionLevel::clMax;
    // Inflated data beyond this many bytes is refused as damaged (a decompression bomb).
    qint64 MaxOutput = qint64(1) << 30;
    int Progress = 0; // 0 to 100, share of the input consumed by the running Process
    std::function<void(TStreamPacker &)> OnChangeProgress;
    // Inflating: called with the output so far after each piece it grew by. Once it returns
    // true the rest of the stream is inflated only to check it (and counted against MaxOutput),
    // not kept. It may throw ETreeFormat to refuse the data at once.
    std::function<bool(const char *data, qint64 size)> Enough;

    TMemoryStream InStream;
    TMemoryStream OutStream;

    // Converts InStream (compressing from its start, inflating from its position) into
    // OutStream; InStream is empty afterwards. Throws ETreeFormat on damaged input.
    bool Process();

private:
    void DoProgress(qint64 consumed);
    qint64 inputSize_ = 0;
};

// The first bytes of compressed data, inflating no more than that (fewer when the data holds
// fewer). Throws ETreeFormat on damaged data.
QByteArray InflateStart(const QByteArray &compressed, qint64 bytes);

} // namespace drive
