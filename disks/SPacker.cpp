/*
 * Provides an in-memory stream and a zlib packer. Process reads InStream from its position and
 * writes OutStream in steps of kStep input bytes, updating Progress after each step. Compression
 * sizes its output from deflateBound. Decompression grows its output in bounded pieces, stops
 * keeping output once Enough is satisfied but keeps inflating into scratch so the whole stream is
 * still checked, and refuses output beyond MaxOutput. InflateStart inflates only a prefix of known
 * length. Errors are thrown as ETreeFormat after the buffers are cleared.
 */
#include "disks/SPacker.h"

#include "disks/TreeFormat.h"

#include <zlib.h>

#include <algorithm>

namespace drive {

// Writing at the end appends. Writing inside the data overwrites it, growing the buffer when the
// write runs past the end. Lengths of zero or less change nothing.
void TMemoryStream::Write(const void *bytes, qint64 length)
{
    if (length <= 0)
        return;
    if (pos_ == data_.size()) {
        data_.append(static_cast<const char *>(bytes), length);
    } else {
        if (pos_ + length > data_.size())
            data_.resize(pos_ + length);
        std::memcpy(data_.data() + pos_, bytes, size_t(length));
    }
    pos_ += length;
}

qint64 TMemoryStream::Read(void *bytes, qint64 length)
{
    // The count is clamped to what remains, so a read near the end is short and a negative length
    // reads nothing. The return value is the number of bytes copied.
    const qint64 n = std::max<qint64>(0, std::min(length, Remaining()));
    if (n > 0)
        std::memcpy(bytes, data_.constData() + pos_, size_t(n));
    pos_ += n;
    return n;
}

namespace {

// clMax, and any value outside the listed cases, fall through to Z_BEST_COMPRESSION.
int zlibLevel(TCompressionLevel level)
{
    switch (level) {
    case TCompressionLevel::clNone: return Z_NO_COMPRESSION;
    case TCompressionLevel::clFastest: return Z_BEST_SPEED;
    case TCompressionLevel::clDefault: return Z_DEFAULT_COMPRESSION;
    case TCompressionLevel::clMax: break;
    }
    return Z_BEST_COMPRESSION;
}

constexpr qint64 kStep = 1 << 20; // input fed to zlib per step (one progress notification)
constexpr qint64 kPiece = 1 << 16; // the least the inflated output grows by

} // namespace

void TStreamPacker::DoProgress(qint64 consumed)
{
    // Progress is a percentage of the input: 512 KiB consumed of 2 MiB gives 25. Empty input
    // reports 100.
    Progress = inputSize_ > 0 ? int(std::min<qint64>(100, consumed * 100 / inputSize_)) : 100;
    if (OnChangeProgress)
        OnChangeProgress(*this);
}

// Inflates into a buffer of the requested size until it is full, the stream ends or no more output
// comes. A shorter stream yields fewer bytes. A size of zero or less, or empty input, gives an
// empty result.
QByteArray InflateStart(const QByteArray &compressed, qint64 bytes)
{
    QByteArray out(qsizetype(std::max<qint64>(0, bytes)), '\0');
    if (out.isEmpty() || compressed.isEmpty())
        return {};
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw ETreeFormat("Decompression cannot start");
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    // All input is handed over at once, capped at kStep * 1024 bytes (1 GiB) so the length fits
    // zlib's uInt.
    z.avail_in = uInt(std::min<qint64>(compressed.size(), kStep * 1024));
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    int rc = Z_OK;
    while (z.avail_out > 0 && rc == Z_OK) {
        const uInt before = z.avail_out;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_OK && z.avail_out == before && z.avail_in == 0)
            break; // the data ends here
    }
    const qint64 produced = out.size() - z.avail_out;
    inflateEnd(&z);
    // Z_BUF_ERROR and Z_STREAM_END are not thrown, so a buffer that fills before the stream ends
    // is a normal result here.
    if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR)
        throw ETreeFormat("Damaged compressed data");
    out.resize(qsizetype(produced));
    return out;
}

bool TStreamPacker::Process()
{
    OutStream.Clear();
    Progress = 0;
    QByteArray &out = OutStream.Buffer();
    z_stream z{};

    if (Action == TStreamAction::aCompress) {
        const QByteArray &in = InStream.Bytes();
        inputSize_ = in.size();
        if (deflateInit(&z, zlibLevel(Method)) != Z_OK)
            throw ETreeFormat("Compression cannot start");
        // deflateBound is an upper bound for the whole input, so one output buffer is enough and
        // is never refilled. total_out trims it afterwards.
        out.resize(qsizetype(deflateBound(&z, uLong(in.size()))));
        qint64 consumed = 0;
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = uInt(out.size());
        int rc = Z_OK;
        // The last chunk is sent with Z_FINISH, and the loop keeps calling deflate with no input
        // until Z_STREAM_END. Empty input goes straight to Z_FINISH.
        do {
            const qint64 chunk = std::min(kStep, inputSize_ - consumed);
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData() + consumed));
            z.avail_in = uInt(chunk);
            consumed += chunk;
            const int flush = consumed == inputSize_ ? Z_FINISH : Z_NO_FLUSH;
            rc = deflate(&z, flush);
            if (rc == Z_STREAM_ERROR) {
                deflateEnd(&z);
                throw ETreeFormat("Compression failed");
            }
            DoProgress(consumed);
        } while (rc != Z_STREAM_END);
        out.resize(qsizetype(z.total_out));
        deflateEnd(&z);
    } else {
        inputSize_ = InStream.Remaining();
        if (inputSize_ > 0) {
            if (inflateInit(&z) != Z_OK)
                throw ETreeFormat("Decompression cannot start");
            const char *in = InStream.Current();
            qint64 consumed = 0;
            qint64 produced = 0;  // kept in out
            qint64 checked = 0;   // inflated after Enough, only to check the stream
            bool keep = true;
            QByteArray scratch;
            // Starts at four times the input, at least kPiece and at most MaxOutput + 1: a 10 KiB
            // input starts at 64 KiB and a 1 MiB input at 4 MiB. The extra byte is what lets
            // output beyond MaxOutput be seen.
            out.resize(qsizetype(std::min<qint64>(MaxOutput + 1, std::max<qint64>(inputSize_ * 4, kPiece))));
            int rc = Z_OK;
            const char *failure = nullptr;
            try {
                while (!failure) {
                    char *to;
                    qint64 room;
                    if (produced + checked > MaxOutput) {
                        failure = "Stored tree too large";
                        break;
                    }
                    if (keep) {
                        // Each growth adds a quarter of what is held, between 64 KiB and 16 MiB.
                        // Holding 4 MiB adds 1 MiB.
                        if (produced == out.size()) {
                            // Grown in bounded pieces, so that the buffer stays close to what it holds.
                            const qint64 step = std::clamp<qint64>(produced / 4, kPiece, kStep * 16);
                            out.resize(qsizetype(std::min<qint64>(MaxOutput + 1, produced + step)));
                        }
                        to = out.data() + produced;
                        room = std::min<qint64>(out.size() - produced, kStep * 16);
                    } else {
                        if (scratch.isEmpty())
                            scratch.resize(kPiece);
                        to = scratch.data();
                        room = scratch.size();
                    }
                    const qint64 chunk = std::min(kStep, inputSize_ - consumed);
                    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in + consumed));
                    z.avail_in = uInt(chunk);
                    z.next_out = reinterpret_cast<Bytef *>(to);
                    z.avail_out = uInt(room);
                    rc = inflate(&z, Z_NO_FLUSH);
                    // Only the bytes inflate actually took are counted, so input it left unread is
                    // offered again in the next step.
                    consumed += chunk - z.avail_in;
                    const qint64 made = room - z.avail_out;
                    (keep ? produced : checked) += made;
                    // Enough sees the whole kept prefix after each call that produced output. Once
                    // it agrees, produced stops growing.
                    if (keep && made > 0 && Enough && Enough(out.constData(), produced))
                        keep = false;
                    if (rc == Z_STREAM_END)
                        break;
                    if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR)
                        failure = "Damaged compressed data";
                    else if (rc == Z_BUF_ERROR && consumed == inputSize_ && z.avail_out != 0)
                        failure = "Compressed data cut short";
                    else if (consumed == inputSize_ && z.avail_out != 0 && chunk == 0)
                        failure = "Compressed data cut short";
                    DoProgress(consumed);
                }
            } catch (...) {
                inflateEnd(&z);
                out.clear();
                InStream.Clear();
                throw;
            }
            inflateEnd(&z);
            if (!failure && produced + checked > MaxOutput)
                failure = "Stored tree too large";
            if (failure) {
                out.clear();
                InStream.Clear();
                throw ETreeFormat(failure);
            }
            // Trims to the kept bytes; bytes inflated only for checking are not part of the
            // result.
            out.resize(qsizetype(produced));
        }
    }
    // The output is rewound for reading, and InStream is cleared on every successful path.
    OutStream.SetPosition(0);
    Progress = 100;
    InStream.Clear();
    return true;
}

} // namespace drive
