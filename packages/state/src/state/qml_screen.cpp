#include "state/qml_screen.h"

#include "state/navigator_holder.h"

#include <QQmlInfo>
#include <QtQml/qqml.h>

namespace kivo::state {

AsyncDisplay::Value toAsyncDisplay(DisplayState state) {
    switch (state) {
    case DisplayState::Error: return AsyncDisplay::Error;
    case DisplayState::Data: return AsyncDisplay::Data;
    case DisplayState::Loading: break;
    }
    return AsyncDisplay::Loading;
}

std::optional<std::int64_t> parseId(const QString& text) {
    bool ok = false;
    const qlonglong id = text.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return static_cast<std::int64_t>(id);
}

ScreenModel::ScreenModel(QObject* parent) : QObject(parent) {}

void IdScreenModel::setIdText(const QString& text) {
    if (text == idText_) return;
    idText_ = text;
    id_ = parseId(text);
    emit idChanged();
    rebind();
}

ScreenModel::~ScreenModel() {
    QObject::disconnect(entrance_);
    unbind();
}

void ScreenModel::setContainer(Container* c) {
    if (c == explicit_) return;
    explicit_ = c;
    emit containerChanged();
    // Outside QML there is no completion to wait for.
    if (complete_ || !qmlContext(this)) rebind();
}

void ScreenModel::classBegin() { addToContext(this); }

void ScreenModel::componentComplete() {
    complete_ = true;
    rebind();
}

Container* ScreenModel::findContainer() const {
    if (explicit_) return explicit_;
    return contextContainer(this);
}

void ScreenModel::unbind() {
    // Cancelled one by one and emptied first: a callback never sees a half-cleared list.
    auto old = std::move(subscriptions_);
    subscriptions_.clear();
    for (auto& s : old) s.cancel();
    bound_ = nullptr;
}

void ScreenModel::rebind() {
    // Properties set one by one while QML creates the element: wait for all of them.
    if (!complete_ && qmlContext(this)) return;
    unbind();
    bound_ = findContainer();
    if (!bound_) {
        if (qmlContext(this)) qmlWarning(this) << "no state container in this context";
        return;
    }
    try {
        bind();
    } catch (...) {
        warn(std::current_exception());
    }
}

quint64 ScreenModel::routeId() const { return routeIdOf(this); }

bool ScreenModel::mayAct() const {
    if (!bound_ || left_) return false;
    platform::Navigator* nav = nullptr;
    try {
        nav = bound_->read(navigatorProvider).data();
    } catch (const DisposedError&) {
        return false;
    }
    return !nav || nav->acceptsActionFrom(routeId());
}

void ScreenModel::whenMayAct(std::function<void()> act) {
    QObject::disconnect(entrance_);
    if (mayAct()) {
        act();
        return;
    }
    if (!bound_ || left_) return;
    platform::Navigator* nav = bound_->read(navigatorProvider).data();
    if (!nav || !nav->isTopRoute(routeId())) return;
    entrance_ = connect(nav, &platform::Navigator::routesChanged, this, [this, act = std::move(act)] {
        if (mayAct()) {
            QObject::disconnect(entrance_);
            act();
            return;
        }
        // Covered or gone before it entered: nothing comes of it.
        auto* n = bound_ ? bound_->read(navigatorProvider).data() : nullptr;
        if (left_ || !n || !n->isTopRoute(routeId())) QObject::disconnect(entrance_);
    });
}

void ScreenModel::warn(const std::exception_ptr& error) const {
    const QString text = QString::fromStdString(exceptionMessage(error));
    if (qmlContext(this))
        qmlWarning(this) << text;
    else
        qWarning("%s: %s", metaObject()->className(), qPrintable(text));
}

}  // namespace kivo::state
