#pragma once
// Whether a download is the media it was asked for, judged before it enters the cache: a
// captive portal's login page, an error page or a JSON answer served with status 200 must
// never be kept as a video, a picture or a sound, or every later opening would play it.

#include <QByteArray>
#include <QString>

namespace kivo::platform {

// Bytes of the body's start that mediaSignatureOf needs to decide.
inline constexpr qsizetype kMediaSignatureBytes = 192;

// A content type that is plainly not media: text/* (pictures in SVG aside), JSON, XML,
// JavaScript, HTML. Parameters (";charset=...") and case are ignored; an empty type is
// not refused here (the body decides).
bool isNonMediaContentType(const QString& contentType);

// The container or format that the body's first bytes show (at most kMediaSignatureBytes
// are looked at), or an empty text when they show none the module plays: ISO BMFF (MP4,
// MOV, 3GP, M4A, HEIF), Matroska/WebM, MP3 (ID3 or a frame header), AAC (ADTS), Ogg,
// FLAC, WAVE, AVI, MPEG program and transport streams, FLV; PNG, JPEG, GIF, WebP, BMP,
// ICO, SVG (an XML or <svg start).
QString mediaSignatureOf(const QByteArray& head);

}  // namespace kivo::platform
