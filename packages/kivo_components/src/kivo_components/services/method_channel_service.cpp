#include "kivo_components/services/method_channel_service.h"

#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/services/usage_data_manager.h"
#include "kivo_components/services/host_configuration.h"

#include "kivo_api/kivo_api.h"
#include "kivo_api/resources/configuration_resource.h"

#include <QUrl>

namespace kivo::components {

using platform::MethodCall;
using platform::MethodResult;

namespace {

void applyToKeys(state::Container& container, const ModuleKeysUpdate& update) {
    container.read(moduleKeysManagerProvider.notifier()).updateModuleKeys(update);
}

bool isHttpUrl(const std::string& text) {
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    return url.isValid() && (url.scheme() == "http" || url.scheme() == "https") &&
           !url.host().isEmpty();
}

// The host's call completes normally whatever the fetch gave, so the host team learns from
// this one line why its theme did not change. The key never reaches the log, even when a
// backend echoes it back in its answer.
void warnFetchFailed(const HostMessage& msg, const std::string& why) {
    QString text = QString::fromStdString(why);
    if (text.size() > 300) text = text.left(300) + QStringLiteral("...");
    if (!msg.apiKey.empty()) text.replace(QString::fromStdString(msg.apiKey), QStringLiteral("***"));
    QString base = QString::fromStdString(msg.apiBaseUrl);
    if (!msg.apiKey.empty()) base.replace(QString::fromStdString(msg.apiKey), QStringLiteral("***"));
    qWarning("kivo: the configuration fetch from %s failed; the module keys stay as they were: %s",
             qPrintable(base), qPrintable(text));
}

// The fetch branch from the moment the request starts: every failure leaves the keys as they
// were and the host's call completes normally.
QCoro::Task<MethodResult> fetchAndApply(QPointer<state::Container> container, HostMessage msg) {
    std::shared_ptr<api::KivoApi> client;
    try {
        client = std::make_shared<api::KivoApi>(msg.apiKey, msg.apiBaseUrl);
    } catch (const std::exception& e) {
        co_return MethodResult::error(
            QStringLiteral("invalid configuration message: \"apiBaseUrl\" cannot be used: %1")
                .arg(QString::fromUtf8(e.what())));
    }
    std::optional<ordered_json> record;
    std::string failure;
    try {
        auto fetched = co_await client->configurationResource().getConfiguration();
        record = std::move(fetched);
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "unknown failure";
    }
    if (!failure.empty()) {
        warnFetchFailed(msg, failure);
        co_return MethodResult::success();
    }
    if (!container) co_return MethodResult::success();
    try {
        applyToKeys(*container, updateFromConfigurationRecord(record ? &*record : nullptr,
                                                              msg.apiBaseUrl, msg.apiKey,
                                                              msg.userId));
    } catch (const std::exception& e) {
        warnFetchFailed(msg, e.what());
    } catch (...) {
        warnFetchFailed(msg, "unknown failure");
    }
    co_return MethodResult::success();
}

QCoro::Task<> sendDataTo(QPointer<state::Container> container, QString data) {
    if (!container) co_return;
    platform::MethodChannel* channel = nullptr;
    try {
        channel = container->read(methodChannelProvider);
    } catch (...) {
    }
    if (!channel) co_return;
    // The reply is not needed; invokeMethod never throws.
    auto reply = co_await channel->invokeMethod(QStringLiteral("receiveResult"),
                                                platform::MethodArgument(data));
    Q_UNUSED(reply);
}

}  // namespace

QCoro::Task<MethodResult> receiveFromHost(QPointer<state::Container> container, MethodCall call) {
    if (call.method != QLatin1String("getResult") || !container) co_return MethodResult::success();

    // Every configuration message starts the usage counters again.
    container->invalidate(usageDataManagerProvider);

    const QString* text = call.arguments.text();
    if (!text)
        co_return MethodResult::error(
            QStringLiteral("getResult expects the configuration message as JSON text, got %1")
                .arg(call.arguments.kindName()));

    HostMessage msg;
    try {
        msg = parseHostMessage(text->toStdString());
    } catch (const std::exception& e) {
        co_return MethodResult::error(QString::fromUtf8(e.what()));
    }

    if (!msg.fetchConfiguration) {
        try {
            applyToKeys(*container, msg.update);
        } catch (const std::exception& e) {
            co_return MethodResult::error(QString::fromUtf8(e.what()));
        }
        co_return MethodResult::success();
    }

    if (!isHttpUrl(msg.apiBaseUrl))
        co_return MethodResult::error(
            QStringLiteral("invalid configuration message: \"apiBaseUrl\" must be an http or "
                           "https URL to fetch the configuration"));
    auto result = co_await fetchAndApply(container, std::move(msg));
    co_return result;
}

MethodChannelService::MethodChannelService(state::Ref ref)
    : ref_(std::move(ref)), container_(ref_.container()) {}

void MethodChannelService::initChannel() {
    try {
        platform::MethodChannel* channel = ref_.read(methodChannelProvider);
        if (!channel) return;
        QPointer<state::Container> container = container_;
        channel->setMethodCallHandler([container](MethodCall call) {
            return receiveFromHost(container, std::move(call));
        });
    } catch (...) {
        // A failure while registering is ignored.
    }
}

QCoro::Task<> MethodChannelService::sendData(QString data) {
    return sendDataTo(container_, std::move(data));
}

std::shared_ptr<MethodChannelService> invokeMethodChannel(state::Ref& ref) {
    auto service = std::make_shared<MethodChannelService>(ref);
    service->initChannel();
    return service;
}

}  // namespace kivo::components
