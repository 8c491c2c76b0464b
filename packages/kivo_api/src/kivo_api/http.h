#pragma once
// The HTTP layer shared by both REST clients: one request on the module's network manager,
// with a transfer time-out, an overall deadline, a limit on the body's size, redirects kept
// on the configured origin, and the body decoded to UTF-8 text.

#include <QByteArray>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QNetworkAccessManager;

namespace kivo::api {

// Every request gives up after this long without progress and fails as a TransportError.
inline constexpr std::chrono::milliseconds kDefaultTransferTimeout{30'000};
// ... and after this long in all, however steadily bytes trickle in, so that no screen waits
// for ever on a backend that answers one byte every few seconds.
inline constexpr std::chrono::milliseconds kDefaultRequestDeadline{60'000};
// A body larger than this fails as a TransportError while it arrives; the rest is not read.
// The largest answer of the wire formats (the whole catalogue) is far below a megabyte.
inline constexpr qint64 kDefaultMaxResponseBytes = qint64(16) << 20;

// The limits a ClientOptions starts from.
struct RequestLimits {
    std::chrono::milliseconds transferTimeout = kDefaultTransferTimeout;
    std::chrono::milliseconds deadline = kDefaultRequestDeadline;
    qint64 maxResponseBytes = kDefaultMaxResponseBytes;
};
// The constants above, unless setDefaultRequestLimits() chose others for the process (a test
// that drives the whole module with a short deadline). Both belong to the GUI thread, like
// every request.
RequestLimits defaultRequestLimits();
void setDefaultRequestLimits(RequestLimits limits);

// Query parameters in the order they are sent; keys may repeat.
using QueryParameters = std::vector<std::pair<std::string, std::string>>;

struct ClientOptions {
    std::chrono::milliseconds transferTimeout = defaultRequestLimits().transferTimeout;
    std::chrono::milliseconds deadline = defaultRequestLimits().deadline;
    qint64 maxResponseBytes = defaultRequestLimits().maxResponseBytes;
    // The manager that carries the requests; the module's shared one when null. It must
    // outlive every request sent through it.
    QNetworkAccessManager* network = nullptr;
};

// A request that never produced a whole HTTP response (connection refused, unknown host,
// time-out, deadline passed, body cut off or over the size limit, TLS failure). Its text is
// Qt's error text or one of ours:
//   "Operation timed out after <transfer time-out> ms"
//   "Operation did not finish within its deadline of <deadline> ms"
//   "Response body larger than <limit> bytes"
// It never holds a header or the key.
class TransportError : public std::runtime_error {
public:
    TransportError(QNetworkReply::NetworkError code, const std::string& text)
        : std::runtime_error(text), code_(code) {}
    QNetworkReply::NetworkError code() const { return code_; }

private:
    QNetworkReply::NetworkError code_;
};

struct HttpResponse {
    int statusCode = 0;
    std::vector<std::pair<std::string, std::string>> headers;  // names as received
    std::string body;                                           // decoded, UTF-8

    // First header whose name matches case-insensitively, or "" when absent.
    std::string header(std::string_view name) const;
};

namespace detail {

struct HttpRequest {
    QByteArray method;  // "GET" or "POST"
    QUrl url;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    std::chrono::milliseconds transferTimeout = kDefaultTransferTimeout;
    std::chrono::milliseconds deadline = kDefaultRequestDeadline;
    qint64 maxResponseBytes = kDefaultMaxResponseBytes;
};

// Sends one request; throws TransportError when no HTTP response arrives. Takes everything by
// value so that the caller may be gone before the answer.
QCoro::Task<HttpResponse> send(QPointer<QNetworkAccessManager> network, HttpRequest request);

QPointer<QNetworkAccessManager> networkOrShared(QNetworkAccessManager* network);

// Parses a base URL; an empty text is accepted (requests then fail as transport errors),
// anything else must be an absolute http(s) URL. Throws std::invalid_argument otherwise.
QUrl parseBaseUrl(const std::string& text);

}  // namespace detail

// Percent-encodes keys and values (everything but A-Z a-z 0-9 - . _ ~), joined with & and =.
QByteArray encodeQuery(const QueryParameters& query);

// Decodes a body with the charset its content type names (UTF-8, ISO-8859-1, US-ASCII);
// none or an unknown one means UTF-8. Invalid UTF-8 sequences become U+FFFD.
std::string decodeBody(const QByteArray& bytes, std::string_view contentType);

}  // namespace kivo::api
