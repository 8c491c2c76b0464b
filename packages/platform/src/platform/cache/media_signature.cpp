/*
 * Decides from a content type or from a body's first bytes whether data is media. The two checks
 * are independent: one refuses types that are plainly documents, the other names the format that
 * the bytes show and gives an empty text when none fits. The byte tests run in a fixed order and
 * the first match wins; they read with bounds checks, so a short or empty body simply matches
 * nothing.
 */
#include "platform/cache/media_signature.h"

#include <QStringList>

#include <cstddef>

namespace kivo::platform {

bool isNonMediaContentType(const QString& contentType) {
    // Cuts the parameters off first: "Text/HTML; charset=utf-8" becomes "text/html" and is refused
    // below.
    const QString type = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    if (type.isEmpty()) return false;
    if (type == QLatin1String("image/svg+xml")) return false;
    if (type.startsWith(QLatin1String("text/"))) return true;
    static const QStringList refused{
        QStringLiteral("application/json"),       QStringLiteral("application/problem+json"),
        QStringLiteral("application/xml"),        QStringLiteral("application/xhtml+xml"),
        QStringLiteral("application/javascript"), QStringLiteral("application/x-javascript"),
    };
    return refused.contains(type) || type.endsWith(QLatin1String("+json"));
}

namespace {

// N counts the literal's closing NUL, so a four-byte prefix has N = 5 and n = 4. Taking the length
// from the array rather than from strlen keeps prefixes that begin with a zero byte whole.
template <std::size_t N>
bool startsWith(const QByteArray& head, const char (&prefix)[N], qsizetype at = 0) {
    const auto n = qsizetype(N - 1);  // string literals, NULs inside included
    return head.size() >= at + n && head.mid(at, n) == QByteArray(prefix, n);
}

// Gives 0 past the end. The cast matters where char is signed: there a raw 0xFF byte would compare
// as -1 and never equal 0xFF.
unsigned char byteAt(const QByteArray& head, qsizetype i) {
    return i < head.size() ? static_cast<unsigned char>(head[i]) : 0;
}

// An MPEG audio frame header: 11 sync bits, a version and layer that exist, a bit rate
// index that is not "bad" and a sampling rate index that is not reserved.
bool isMpegAudioFrame(const QByteArray& head) {
    if (head.size() < 4 || byteAt(head, 0) != 0xFF || (byteAt(head, 1) & 0xE0) != 0xE0) return false;
    // For FF FB 90 the fields are version 3, layer 1, bit rate index 9 and sampling index 0, so
    // the header passes.
    const int version = (byteAt(head, 1) >> 3) & 0x3;
    const int layer = (byteAt(head, 1) >> 1) & 0x3;
    const int bitrate = byteAt(head, 2) >> 4;
    const int rate = (byteAt(head, 2) >> 2) & 0x3;
    return version != 1 && layer != 0 && bitrate != 0xF && rate != 3;
}

// ADTS (AAC): 12 sync bits, layer 0.
bool isAdts(const QByteArray& head) {
    // The mask 0xF6 leaves out the version bit and the checksum bit, so both F1 and F9 pass as
    // second byte.
    return head.size() >= 7 && byteAt(head, 0) == 0xFF && (byteAt(head, 1) & 0xF6) == 0xF0;
}

bool isSvg(const QByteArray& head) {
    QByteArray text = head;
    if (text.startsWith("\xEF\xBB\xBF")) text.remove(0, 3);
    text = text.trimmed();
    // An XML declaration alone could also open an XHTML page, so a mention of "html" within the
    // bytes at hand rules it out.
    return text.startsWith("<svg") || (text.startsWith("<?xml") && !text.contains("html"));
}

}  // namespace

QString mediaSignatureOf(const QByteArray& whole) {
    // 192 bytes still include offset 188, which the transport stream test reads.
    const QByteArray head = whole.left(kMediaSignatureBytes);
    // ISO BMFF: a box size, then the type of the first box.
    for (const QByteArray box : {"ftyp", "moov", "mdat", "free", "skip", "wide", "pnot"})
        if (head.mid(4, 4) == box) return QStringLiteral("iso-bmff");
    if (startsWith(head, "\x1A\x45\xDF\xA3")) return QStringLiteral("matroska");
    if (startsWith(head, "ID3")) return QStringLiteral("mp3");
    if (isAdts(head)) return QStringLiteral("aac");
    if (isMpegAudioFrame(head)) return QStringLiteral("mp3");
    if (startsWith(head, "OggS")) return QStringLiteral("ogg");
    if (startsWith(head, "fLaC")) return QStringLiteral("flac");
    // RIFF is shared by several formats; the form name at offset 8, after the four-byte size,
    // tells them apart. An unknown form falls through.
    if (startsWith(head, "RIFF")) {
        if (startsWith(head, "WAVE", 8)) return QStringLiteral("wave");
        if (startsWith(head, "AVI ", 8)) return QStringLiteral("avi");
        if (startsWith(head, "WEBP", 8)) return QStringLiteral("webp");
    }
    if (startsWith(head, "\x00\x00\x01\xBA")) return QStringLiteral("mpeg-ps");
    // A transport stream: a sync byte every 188 bytes.
    if (byteAt(head, 0) == 0x47 && head.size() > 188 && byteAt(head, 188) == 0x47)
        return QStringLiteral("mpeg-ts");
    if (startsWith(head, "FLV\x01")) return QStringLiteral("flv");
    if (startsWith(head, "\x89PNG\r\n\x1A\n")) return QStringLiteral("png");
    if (startsWith(head, "\xFF\xD8\xFF")) return QStringLiteral("jpeg");
    if (startsWith(head, "GIF87a") || startsWith(head, "GIF89a")) return QStringLiteral("gif");
    // Two letters prove little, so the 14 bytes of a BMP file header must be there too.
    if (startsWith(head, "BM") && head.size() >= 14) return QStringLiteral("bmp");
    if (startsWith(head, "\x00\x00\x01\x00")) return QStringLiteral("ico");
    if (isSvg(head)) return QStringLiteral("svg");
    return {};
}

}  // namespace kivo::platform
