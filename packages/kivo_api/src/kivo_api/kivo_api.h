#pragma once
// KivoApi, the platform REST client: GET and POST on the configured backend with the
// "Authorization: Apikey <key>" header, and one resource object per feature area, created on
// first use and kept for the client's life.
//
// Cheap to create (one URL parse, no network work); all clients share the module's network
// manager. Requests copy what they need when they start, so a client may be dropped while
// its requests are still running.
//
// Failures: resources raise ApiClientError (response convention); transport failures
// (refused connection, unknown host, time-out) reach the caller as TransportError.

#include "kivo_api/api_client_error.h"
#include "kivo_api/http.h"

#include <QUrl>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>

namespace kivo::api {

class AssessmentsResource;
class PrescriptionsResource;
class ReliefResource;
class ConfigurationResource;
class EventsResource;

class KivoApi {
public:
    // Throws std::invalid_argument when apiBaseUrl is not empty and not an http(s) URL.
    KivoApi(std::string apiKey, const std::string& apiBaseUrl, ClientOptions options = {});
    ~KivoApi();
    KivoApi(const KivoApi&) = delete;
    KivoApi& operator=(const KivoApi&) = delete;

    // The base URL with its path replaced by path (the base's own path is dropped) and, when
    // query is given, its query replaced by the parameters in the given order.
    QCoro::Task<HttpResponse> get(const std::string& path,
                                  const std::optional<QueryParameters>& query = std::nullopt) const;
    // JSON body, sent as UTF-8 with "content-type: application/json; charset=utf-8".
    QCoro::Task<HttpResponse> post(const std::string& path, const std::string& body) const;

    // The URL a request for path (and query) goes to; no network work.
    QUrl requestUrl(const std::string& path,
                    const std::optional<QueryParameters>& query = std::nullopt) const;
    const QUrl& baseUrl() const { return _base; }

    AssessmentsResource& assessmentsResource() const;
    PrescriptionsResource& prescriptionsResource() const;
    ReliefResource& reliefResource() const;
    ConfigurationResource& configurationResource() const;
    EventsResource& eventsResource() const;

private:
    QUrl _base;
    QByteArray _authorization;  // "Apikey " + key; never logged or put into a text
    std::chrono::milliseconds _transferTimeout;
    std::chrono::milliseconds _deadline;
    qint64 _maxResponseBytes;
    QPointer<QNetworkAccessManager> _network;

    mutable std::unique_ptr<AssessmentsResource> _assessmentsResource;
    mutable std::unique_ptr<PrescriptionsResource> _prescriptionsResource;
    mutable std::unique_ptr<ReliefResource> _reliefResource;
    mutable std::unique_ptr<ConfigurationResource> _configurationResource;
    mutable std::unique_ptr<EventsResource> _eventsResource;
};

}  // namespace kivo::api
