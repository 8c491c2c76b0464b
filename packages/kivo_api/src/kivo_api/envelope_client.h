#pragma once
// The envelope client: GET requests on the configured backend with the default header
// "authorization: Apikey <key>", answers of the form {"success": bool, "result": …,
// "error_message": …}. Endpoints use envelopeGet, which turns every failure into a plain
// Exception whose message is the caught failure's text form.
//
// Text forms callers see (what()):
//   Exception           "Exception: " + message
//   HttpStatusError     "HTTP status <code> for GET <path>"
//   TransportError      Qt's error text ("Connection refused", "Operation timed out after … ms")
//   JsonReadError       "Invalid JSON: …", "Missing required key \"success\"", …
// so an unsuccessful envelope arrives as "Exception: Exception: <error_message>".

#include "kivo_api/http.h"
#include "kivo_api/json_read.h"

#include <QUrl>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace kivo::api {

// A plain failure with a message; its text form carries the "Exception: " prefix.
class Exception : public std::exception {
public:
    explicit Exception(std::string message)
        : message_(std::move(message)), text_("Exception: " + message_) {}
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string message_;
    std::string text_;
};

// A response whose status is outside 200..299.
class HttpStatusError : public std::exception {
public:
    HttpStatusError(int statusCode, const std::string& path)
        : statusCode_(statusCode),
          text_("HTTP status " + std::to_string(statusCode) + " for GET " + path) {}
    int statusCode() const { return statusCode_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    int statusCode_;
    std::string text_;
};

class EnvelopeClient {
public:
    // The key and base URL are fixed for the client's life. Throws std::invalid_argument for a
    // base URL that is neither empty nor an http(s) URL.
    EnvelopeClient(const std::string& apiKey, const std::string& apiBaseUrl,
                   ClientOptions options = {});

    // GET base URL + path (the base's own path kept as a prefix) with the query in order.
    // Throws TransportError, or HttpStatusError for a status outside 200..299.
    QCoro::Task<HttpResponse> get(const std::string& path, const QueryParameters& query = {}) const;

    QUrl requestUrl(const std::string& path, const QueryParameters& query = {}) const;

private:
    QUrl _base;
    QByteArray _authorization;
    std::chrono::milliseconds _transferTimeout;
    std::chrono::milliseconds _deadline;
    qint64 _maxResponseBytes;
    QPointer<QNetworkAccessManager> _network;
};

// The "result" of an envelope body: "success" must be a boolean; when false, throws
// Exception(error_message, or defaultErrorText when it is missing or null).
ordered_json envelopeResult(const std::string& body, const std::string& defaultErrorText);

namespace detail {
QCoro::Task<ordered_json> envelopePayload(EnvelopeClient client, std::string path,
                                          QueryParameters query, std::string defaultErrorText);
}

// One envelope endpoint: GET, read the payload, convert it with convert(const ordered_json&).
// Every failure, the conversion's included, is re-raised as Exception(caught.what()).
template <typename Convert>
auto envelopeGet(EnvelopeClient client, std::string path, QueryParameters query,
                 std::string defaultErrorText, Convert convert)
    -> QCoro::Task<decltype(convert(std::declval<const ordered_json&>()))>;

namespace detail {
template <typename T, typename Convert>
QCoro::Task<T> envelopeGetImpl(EnvelopeClient client, std::string path, QueryParameters query,
                               std::string defaultErrorText, Convert convert) {
    std::string failure;
    try {
        const ordered_json payload = co_await envelopePayload(
            std::move(client), std::move(path), std::move(query), std::move(defaultErrorText));
        co_return convert(payload);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    throw Exception(failure);
}
}  // namespace detail

template <typename Convert>
auto envelopeGet(EnvelopeClient client, std::string path, QueryParameters query,
                 std::string defaultErrorText, Convert convert)
    -> QCoro::Task<decltype(convert(std::declval<const ordered_json&>()))> {
    using T = decltype(convert(std::declval<const ordered_json&>()));
    return detail::envelopeGetImpl<T>(std::move(client), std::move(path), std::move(query),
                                      std::move(defaultErrorText), std::move(convert));
}

// Where a repository finds its client when a call starts (the module's keys may not be there yet).
using EnvelopeClientSource = std::function<std::shared_ptr<const EnvelopeClient>()>;

// envelopeGet with the client taken from source at the call: a free coroutine fed by values, so
// the repository and its holder may be gone before the answer arrives. A source that throws or
// gives nothing fails the call with its text ("No envelope client" when it gives nothing).
template <typename T, typename Convert>
QCoro::Task<T> envelopeGetFrom(EnvelopeClientSource source, std::string path, QueryParameters query,
                               std::string defaultErrorText, Convert convert) {
    std::shared_ptr<const EnvelopeClient> client;
    std::string failure = "No envelope client";
    try {
        client = source();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!client) throw Exception(failure);
    T result = co_await envelopeGet(*client, std::move(path), std::move(query),
                                    std::move(defaultErrorText), std::move(convert));
    co_return result;
}

}  // namespace kivo::api
