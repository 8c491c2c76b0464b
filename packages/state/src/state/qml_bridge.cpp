#include "state/qml_bridge.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace kivo::state {

void setContextContainer(QQmlContext* context, Container* container) {
    context->setContextProperty(QString::fromLatin1(kContainerContextProperty), container);
}

namespace {
constexpr const char* kContextModels = "kivoContextModels";

QList<QPointer<QObject>> modelsOf(const QQmlContext* ctx) {
    return ctx->property(kContextModels).value<QList<QPointer<QObject>>>();
}
}  // namespace

void addToContext(QObject* model) {
    auto* ctx = qmlContext(model);
    if (!ctx) return;
    auto models = modelsOf(ctx);
    models.removeAll(nullptr);  // models that have gone
    if (!models.contains(model)) models.push_back(model);
    ctx->setProperty(kContextModels, QVariant::fromValue(models));
}

QObject* nearestInContext(const QObject* object, const QMetaObject& type) {
    for (auto* ctx = object ? qmlContext(object) : nullptr; ctx; ctx = ctx->parentContext())
        for (const auto& m : modelsOf(ctx))
            if (m && m->metaObject()->inherits(&type)) return m.data();
    return nullptr;
}

Container* contextContainer(const QObject* object) {
    for (auto* ctx = object ? qmlContext(object) : nullptr; ctx; ctx = ctx->parentContext()) {
        const auto v = ctx->contextProperty(QString::fromLatin1(kContainerContextProperty));
        if (auto* c = qobject_cast<Container*>(v.value<QObject*>())) return c;
    }
    return nullptr;
}

}  // namespace kivo::state
