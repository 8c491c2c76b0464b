#pragma once
// The HTTP side of a cache download (internal to the file cache): one plain GET whose body is
// written into a temporary file as it arrives and judged on the way, so that only a whole
// media file under the size limit is ever handed on to be committed. Qt Network stays in
// media_download.cpp.

#include <QString>

#include <chrono>
#include <memory>

class QNetworkReply;
class QUrl;

namespace kivo::platform::detail {

class TemporaryFile;

class MediaDownload {
public:
    // Sends the request at once; the body goes into `file` as it arrives.
    MediaDownload(const QUrl& url, std::shared_ptr<TemporaryFile> file, qint64 sizeLimit,
                  std::chrono::milliseconds transferTimeout);
    ~MediaDownload();
    MediaDownload(const MediaDownload&) = delete;
    MediaDownload& operator=(const MediaDownload&) = delete;

    // The running reply (nothing once it is gone); await its end, then call finish().
    QNetworkReply* reply() const;

    // Once the reply has finished: takes what it still holds, lets the reply and the file go,
    // and gives why the body is not a complete media file, or an empty text when it is.
    QString finish();
    // Bytes written to the file.
    qint64 received() const;

private:
    struct Body;
    std::shared_ptr<Body> body_;
};

}  // namespace kivo::platform::detail
