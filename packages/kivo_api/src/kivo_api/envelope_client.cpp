#include "kivo_api/envelope_client.h"

namespace kivo::api {

EnvelopeClient::EnvelopeClient(const std::string& apiKey, const std::string& apiBaseUrl,
                               ClientOptions options)
    : _base(detail::parseBaseUrl(apiBaseUrl)),
      _authorization(QByteArray("Apikey ") + QByteArray::fromStdString(apiKey)),
      _transferTimeout(options.transferTimeout),
      _deadline(options.deadline),
      _maxResponseBytes(options.maxResponseBytes),
      _network(detail::networkOrShared(options.network)) {}

QUrl EnvelopeClient::requestUrl(const std::string& path, const QueryParameters& query) const {
    QUrl url = _base;
    QString joined = url.path();
    QString tail = QString::fromStdString(path);
    if (joined.endsWith('/') && tail.startsWith('/')) joined.chop(1);
    if (!joined.isEmpty() && !joined.endsWith('/') && !tail.isEmpty() && !tail.startsWith('/'))
        joined += '/';
    url.setPath(joined + tail);
    if (!query.empty()) url.setQuery(QString::fromLatin1(encodeQuery(query)), QUrl::StrictMode);
    return url;
}

namespace {
QCoro::Task<HttpResponse> checkStatus(QCoro::Task<HttpResponse> request, std::string path) {
    HttpResponse response = co_await std::move(request);
    if (response.statusCode < 200 || response.statusCode > 299)
        throw HttpStatusError(response.statusCode, path);
    co_return response;
}
}  // namespace

QCoro::Task<HttpResponse> EnvelopeClient::get(const std::string& path,
                                              const QueryParameters& query) const {
    detail::HttpRequest request;
    request.method = "GET";
    request.url = requestUrl(path, query);
    request.headers = {{"authorization", _authorization}};
    request.transferTimeout = _transferTimeout;
    request.deadline = _deadline;
    request.maxResponseBytes = _maxResponseBytes;
    return checkStatus(detail::send(_network, std::move(request)), path);
}

ordered_json envelopeResult(const std::string& body, const std::string& defaultErrorText) {
    const ordered_json envelope = json::parse(body);
    json::requireObject(envelope);
    if (!json::readBool(envelope, "success")) {
        const ordered_json* message = json::member(envelope, "error_message");
        if (!message) throw Exception(defaultErrorText);
        throw Exception(message->is_string() ? message->get<std::string>() : message->dump());
    }
    const auto result = envelope.find("result");
    return result == envelope.end() ? ordered_json(nullptr) : *result;
}

namespace detail {
QCoro::Task<ordered_json> envelopePayload(EnvelopeClient client, std::string path,
                                          QueryParameters query, std::string defaultErrorText) {
    const HttpResponse response = co_await client.get(path, query);
    co_return envelopeResult(response.body, defaultErrorText);
}
}  // namespace detail

}  // namespace kivo::api
