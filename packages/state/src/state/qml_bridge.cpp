#include "state/qml_bridge.h"

#include <QJSEngine>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlInfo>
#include <QtQml/qqml.h>

namespace kivo::state {

// ---- Completion ----

void Completion::then(const QJSValue& onDone, const QJSValue& onError) {
    onDone_ = onDone;
    onError_ = onError;
    if (done_) call();
}

void Completion::resolve(const QVariant& result) {
    if (done_) return;
    done_ = true;
    result_ = result;
    emit finished();
    call();
}

void Completion::reject(const QString& message) {
    if (done_) return;
    done_ = true;
    failed_ = true;
    error_ = message;
    emit finished();
    call();
}

void Completion::call() {
    auto* engine = qjsEngine(this);
    if (failed_) {
        auto cb = std::exchange(onError_, QJSValue());
        onDone_ = QJSValue();
        if (cb.isCallable()) cb.call({QJSValue(error_)});
    } else {
        auto cb = std::exchange(onDone_, QJSValue());
        onError_ = QJSValue();
        if (cb.isCallable()) cb.call({engine ? engine->toScriptValue(result_) : QJSValue()});
    }
}

// ---- Registry ----

Registry& Registry::global() {
    static Registry registry;
    return registry;
}

const ExposedHolder* Registry::find(const QString& name) const {
    auto it = holders_.find(name);
    return it == holders_.end() ? nullptr : it->second.get();
}

QStringList Registry::names() const {
    QStringList out;
    for (const auto& [name, h] : holders_) out.push_back(name);
    return out;
}

// ---- HolderWatch ----

HolderWatch::HolderWatch(QObject* parent) : QObject(parent) {}

HolderWatch::~HolderWatch() = default;

void HolderWatch::setHolder(const QString& h) {
    if (h == holder_) return;
    holder_ = h;
    emit holderChanged();
    resubscribe();
}

void HolderWatch::setArgs(const QVariantList& a) {
    if (a == args_) return;
    args_ = a;
    emit argsChanged();
    resubscribe();
}

void HolderWatch::setContainer(Container* c) {
    if (c == container_) return;
    container_ = c;
    emit containerChanged();
    resubscribe();
}

void HolderWatch::componentComplete() {
    complete_ = true;
    resubscribe();
}

Container* HolderWatch::effectiveContainer() const {
    if (container_) return container_;
    return contextContainer(this);
}

void HolderWatch::resubscribe() {
    // Bindings set properties one by one while the element is created: wait for all of them.
    if (!complete_ && qmlContext(this)) return;
    sub_.cancel();
    exposed_ = nullptr;
    watched_ = effectiveContainer();
    Snapshot s;
    if (holder_.isEmpty()) {
        setSnapshot(s);
        return;
    }
    if (!watched_) {
        s.status = QStringLiteral("error");
        s.error = QStringLiteral("no state container for ") + holder_;
        qmlWarning(this) << s.error;
        setSnapshot(s);
        return;
    }
    exposed_ = Registry::global().find(holder_);
    if (!exposed_) {
        s.status = QStringLiteral("error");
        s.error = QStringLiteral("unknown holder ") + holder_;
        qmlWarning(this) << s.error;
        setSnapshot(s);
        return;
    }
    try {
        // The callback runs on this thread while sub_ lives, and sub_ dies with this object.
        sub_ = exposed_->watch(*watched_, args_, [this] { refresh(); });
    } catch (const std::exception& e) {
        exposed_ = nullptr;
        s.status = QStringLiteral("error");
        s.error = QString::fromStdString(e.what());
        qmlWarning(this) << holder_ << ": " << s.error;
        setSnapshot(s);
        return;
    }
    refresh();
}

void HolderWatch::refresh() {
    if (!exposed_ || !watched_) return;
    setSnapshot(exposed_->snapshot(*watched_, args_));
}

void HolderWatch::setSnapshot(Snapshot s) {
    if (s == snap_) return;
    snap_ = std::move(s);
    emit stateChanged();
}

QVariant HolderWatch::invoke(const QString& operation, const QVariant& a1, const QVariant& a2,
                             const QVariant& a3, const QVariant& a4) {
    try {
        if (!exposed_ || !watched_)
            throw std::invalid_argument("holder " + holder_.toStdString() + " is not watched");
        return exposed_->invoke(*watched_, args_, operation, {a1, a2, a3, a4}, this);
    } catch (...) {
        const auto message = QStringLiteral("%1.%2: %3")
                                 .arg(holder_, operation,
                                      QString::fromStdString(exceptionMessage(std::current_exception())));
        if (auto* engine = qjsEngine(this))
            engine->throwError(message);
        else
            qWarning().noquote() << message;
        return QVariant();
    }
}

// ---- registration ----

void registerQmlTypes(const char* uri, int versionMajor, int versionMinor) {
    qmlRegisterType<HolderWatch>(uri, versionMajor, versionMinor, "HolderWatch");
    qmlRegisterUncreatableType<Container>(uri, versionMajor, versionMinor, "Container",
                                          QStringLiteral("the state container is made by C++"));
    qmlRegisterUncreatableType<Completion>(uri, versionMajor, versionMinor, "Completion",
                                           QStringLiteral("returned by HolderWatch.invoke"));
}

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
