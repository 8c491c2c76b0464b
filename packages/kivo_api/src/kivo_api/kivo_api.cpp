#include "kivo_api/kivo_api.h"

#include "kivo_api/resources/assessments_resource.h"
#include "kivo_api/resources/configuration_resource.h"
#include "kivo_api/resources/events_resource.h"
#include "kivo_api/resources/prescriptions_resource.h"
#include "kivo_api/resources/relief_resource.h"

namespace kivo::api {

KivoApi::KivoApi(std::string apiKey, const std::string& apiBaseUrl, ClientOptions options)
    : _base(detail::parseBaseUrl(apiBaseUrl)),
      _authorization(QByteArray("Apikey ") + QByteArray::fromStdString(apiKey)),
      _transferTimeout(options.transferTimeout),
      _deadline(options.deadline),
      _maxResponseBytes(options.maxResponseBytes),
      _network(detail::networkOrShared(options.network)) {}

KivoApi::~KivoApi() = default;

QUrl KivoApi::requestUrl(const std::string& path,
                         const std::optional<QueryParameters>& query) const {
    QUrl url = _base;
    url.setPath(QString::fromStdString(path));
    if (query) url.setQuery(QString::fromLatin1(encodeQuery(*query)), QUrl::StrictMode);
    return url;
}

QCoro::Task<HttpResponse> KivoApi::get(const std::string& path,
                                       const std::optional<QueryParameters>& query) const {
    detail::HttpRequest request;
    request.method = "GET";
    request.url = requestUrl(path, query);
    request.headers = {{"Authorization", _authorization}};
    request.transferTimeout = _transferTimeout;
    request.deadline = _deadline;
    request.maxResponseBytes = _maxResponseBytes;
    return detail::send(_network, std::move(request));
}

QCoro::Task<HttpResponse> KivoApi::post(const std::string& path, const std::string& body) const {
    detail::HttpRequest request;
    request.method = "POST";
    request.url = requestUrl(path);
    request.headers = {{"Authorization", _authorization},
                       {"content-type", "application/json; charset=utf-8"}};
    request.body = QByteArray::fromStdString(body);
    request.transferTimeout = _transferTimeout;
    request.deadline = _deadline;
    request.maxResponseBytes = _maxResponseBytes;
    return detail::send(_network, std::move(request));
}

namespace {
template <typename R>
R& lazy(std::unique_ptr<R>& slot, const KivoApi& api) {
    if (!slot) slot = std::make_unique<R>(api);
    return *slot;
}
}  // namespace

AssessmentsResource& KivoApi::assessmentsResource() const {
    return lazy(_assessmentsResource, *this);
}
PrescriptionsResource& KivoApi::prescriptionsResource() const {
    return lazy(_prescriptionsResource, *this);
}
ReliefResource& KivoApi::reliefResource() const { return lazy(_reliefResource, *this); }
ConfigurationResource& KivoApi::configurationResource() const {
    return lazy(_configurationResource, *this);
}
EventsResource& KivoApi::eventsResource() const { return lazy(_eventsResource, *this); }

}  // namespace kivo::api
