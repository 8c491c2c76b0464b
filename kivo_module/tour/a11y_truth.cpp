#include "tour/a11y_truth.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

namespace kivo::tour {

using json = nlohmann::ordered_json;

namespace {

// The drawn properties an accessible state must agree with.
constexpr const char* kStateProperties[] = {"checked", "expandable", "expanded", "value", "from", "to", "stepSize"};

QString typeName(const QObject* o) {
    QString name = QString::fromLatin1(o->metaObject()->className());
    const int cut = name.indexOf(QLatin1String("_QML"));
    if (cut > 0) name.truncate(cut);
    return name;
}

bool inherits(const QObject* o, const char* className) {
    for (const QMetaObject* m = o->metaObject(); m; m = m->superClass())
        if (qstrcmp(m->className(), className) == 0) return true;
    return false;
}

// The popup shown last in the window's overlay (a modal dialog), or null.
QQuickItem* openPopup(QQuickWindow* window) {
    QQuickItem* found = nullptr;
    for (QQuickItem* child : window->contentItem()->childItems()) {
        if (!inherits(child, "QQuickOverlay")) continue;
        for (QQuickItem* item : child->childItems())
            if (inherits(item, "QQuickPopupItem") && item->isVisible() && item->opacity() > 0.01) found = item;
    }
    return found;
}

bool isInside(const QQuickItem* item, const QQuickItem* ancestor) {
    for (const QQuickItem* p = item; p; p = p->parentItem())
        if (p == ancestor) return true;
    return false;
}

QString routeOf(const QQuickItem* item, bool& top) {
    top = true;
    for (const QQuickItem* p = item; p; p = p->parentItem()) {
        const QString name = p->objectName();
        if (name.startsWith(QLatin1String("route-")) && p->property("kivoRouteId").isValid()) {
            top = p->property("isTop").toBool();
            return name.mid(6);
        }
    }
    return {};
}

QString hiddenReason(QQuickItem* item, QQuickWindow* window, QQuickItem* popup, QRectF rect) {
    if (!item->isVisible()) return QStringLiteral("invisible");
    double opacity = 1;
    for (QQuickItem* p = item; p; p = p->parentItem()) opacity *= p->opacity();
    if (opacity < 0.01) return QStringLiteral("transparent");
    bool top = true;
    routeOf(item, top);
    if (!top) return QStringLiteral("covered");
    if (popup && !isInside(item, popup)) return QStringLiteral("behind-dialog");
    // A point-sized item (an empty text) counts by where it stands.
    const bool flat = rect.width() < 1 || rect.height() < 1;
    auto shows = [&](const QRectF& clip) {
        if (flat) return clip.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rect.center());
        const QRectF seen = clip.intersected(rect);
        return seen.width() >= 1 && seen.height() >= 1;
    };
    for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
        if (!p->clip()) continue;
        const QRectF clip = p->mapRectToScene(QRectF(0, 0, p->width(), p->height()));
        if (!shows(clip)) return QStringLiteral("clipped");
    }
    if (!shows(QRectF(0, 0, window->width(), window->height()))) return QStringLiteral("off-window");
    return {};
}

void describe(QAccessibleInterface* iface, QQuickWindow* window, QQuickItem* popup, json& out, int depth) {
    if (!iface || depth > 200) return;
    if (auto* item = qobject_cast<QQuickItem*>(iface->object())) {
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        bool top = true;
        const QString route = routeOf(item, top);
        json node = {{"id", static_cast<qulonglong>(QAccessible::uniqueId(iface))},
                     {"type", typeName(item).toStdString()},
                     {"objectName", item->objectName().toStdString()},
                     {"route", route.toStdString()},
                     {"hidden", hiddenReason(item, window, popup, rect).toStdString()},
                     {"enabled", item->isEnabled()},
                     {"rect", {rect.x(), rect.y(), rect.width(), rect.height()}}};
        // Where it is, for whoever reads a finding: the nearest named items above.
        QStringList where;
        for (QQuickItem* p = item->parentItem(); p && where.size() < 3; p = p->parentItem())
            if (!p->objectName().isEmpty()) where << p->objectName();
        node["where"] = where.join(QLatin1Char('<')).toStdString();
        json state = json::object();
        for (const char* name : kStateProperties) {
            const QVariant v = item->property(name);
            if (!v.isValid()) continue;
            if (v.typeId() == QMetaType::Bool) state[name] = v.toBool();
            else if (v.canConvert<double>()) state[name] = v.toDouble();
        }
        node["state"] = std::move(state);
        out.push_back(std::move(node));
    }
    for (int i = 0; i < iface->childCount(); ++i) describe(iface->child(i), window, popup, out, depth + 1);
}

}  // namespace

json accessibilityTruth(QQuickWindow* window) {
    json nodes = json::array();
    if (!window) return {{"nodes", nodes}};
    QQuickItem* popup = openPopup(window);
    describe(QAccessible::queryAccessibleInterface(window), window, popup, nodes, 0);
    return {{"window", {window->width(), window->height()}}, {"dialogOpen", popup != nullptr}, {"nodes", nodes}};
}

}  // namespace kivo::tour
