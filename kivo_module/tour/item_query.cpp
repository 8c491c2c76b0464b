#include "tour/item_query.h"

#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace kivo::tour {

namespace {

QString toText(const nlohmann::ordered_json& v) {
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    if (v.is_boolean()) return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return QString::fromStdString(v.dump());
}

double effectiveOpacity(const QQuickItem* item) {
    double o = 1;
    for (const QQuickItem* i = item; i; i = i->parentItem()) o *= i->opacity();
    return o;
}

bool isDrawn(const QQuickItem* item) {
    if (!item->isVisible() || effectiveOpacity(item) < 0.01) return false;
    const QQuickWindow* w = item->window();
    if (!w) return false;
    const QRectF rect(item->mapToScene(QPointF(0, 0)), QSizeF(item->width(), item->height()));
    const QRectF view(0, 0, w->width(), w->height());
    // Zero-sized items (a Text with no size yet) count when their point is inside.
    return rect.isEmpty() ? view.contains(rect.topLeft()) : rect.intersects(view);
}

bool matches(const QQuickItem* item, const Selector& s) {
    if (!s.objectName.isEmpty() && item->objectName() != s.objectName) return false;
    if (!s.type.isEmpty() && !isOfType(item, s.type)) return false;
    if (!s.text.isEmpty() || !s.textContains.isEmpty()) {
        const QVariant t = item->property("text");
        if (!t.isValid()) return false;
        const QString text = t.toString();
        if (!s.text.isEmpty() && text != s.text) return false;
        if (!s.textContains.isEmpty() && !text.contains(s.textContains)) return false;
    }
    for (auto p = s.props.cbegin(); p != s.props.cend(); ++p) {
        const QVariant v = item->property(p.key().toUtf8().constData());
        if (!v.isValid() || v.toString() != p.value().toString()) return false;
    }
    return true;
}

void collect(QQuickItem* item, const Selector& s, QList<QQuickItem*>& out) {
    if (!item->isVisible()) return;  // nothing below an invisible item is drawn
    if (matches(item, s) && isDrawn(item)) out.append(item);
    for (QQuickItem* child : item->childItems()) collect(child, s, out);
}

QQuickItem* findTopRoute(QQuickItem* item) {
    if (item->objectName().startsWith(QLatin1String("route-")) &&
        item->property("isTop").toBool())
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* r = findTopRoute(child)) return r;
    return nullptr;
}

bool isFlickable(const QObject* o) {
    const QMetaObject* m = o->metaObject();
    return m->indexOfProperty("contentY") >= 0 && m->indexOfProperty("contentHeight") >= 0 &&
           m->indexOfProperty("flicking") >= 0;
}

QQuickItem* firstScrollable(QQuickItem* item) {
    if (!item->isVisible()) return nullptr;
    if (isFlickable(item) && item->property("contentHeight").toDouble() > item->height() + 1)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* f = firstScrollable(child)) return f;
    return nullptr;
}

void signatureOf(QQuickItem* item, QString& out) {
    if (!item->isVisible() || effectiveOpacity(item) < 0.01) return;
    const QPointF p = item->mapToScene(QPointF(0, 0));
    out += QStringLiteral("%1,%2,%3,%4;").arg(std::lround(p.x())).arg(std::lround(p.y()))
               .arg(std::lround(item->width())).arg(std::lround(item->height()));
    const QVariant t = item->property("text");
    if (t.isValid()) out += t.toString() + QLatin1Char('|');
    for (QQuickItem* child : item->childItems()) signatureOf(child, out);
}

bool anyLoading(QQuickItem* item) {
    if (!item->isVisible()) return false;
    // Image, AnimatedImage, BorderImage and Loader all use 2 for "Loading".
    if ((isOfType(item, QStringLiteral("QQuickImageBase")) ||
         isOfType(item, QStringLiteral("QQuickLoader"))) &&
        item->property("status").toInt() == 2)
        return true;
    for (QQuickItem* child : item->childItems())
        if (anyLoading(child)) return true;
    return false;
}

}  // namespace

Selector Selector::fromJson(const nlohmann::ordered_json& j) {
    Selector s;
    if (j.is_string()) {
        s.objectName = QString::fromStdString(j.get<std::string>());
        return s;
    }
    if (!j.is_object()) throw std::runtime_error("a selector is an objectName or an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k == "objectName") s.objectName = toText(*it);
        else if (k == "type") s.type = toText(*it);
        else if (k == "text") s.text = toText(*it);
        else if (k == "textContains") s.textContains = toText(*it);
        else if (k == "index") s.index = it->get<int>();
        else if (k == "anywhere") s.anywhere = it->get<bool>();
        else if (k == "visible") s.visible = it->get<bool>();
        else if (k == "props") {
            for (auto p = it->begin(); p != it->end(); ++p)
                s.props.insert(QString::fromStdString(p.key()), toText(*p));
        } else if (k == "timeoutMs" || k == "scroll" || k == "at" || k == "from" || k == "to") {
            // options of the step, not of the selector
        } else {
            throw std::runtime_error("unknown selector key \"" + k + "\"");
        }
    }
    if (s.objectName.isEmpty() && s.type.isEmpty() && s.text.isEmpty() && s.textContains.isEmpty() &&
        s.props.isEmpty())
        throw std::runtime_error("an empty selector matches everything");
    return s;
}

QString Selector::describe() const {
    QStringList parts;
    if (!objectName.isEmpty()) parts << QStringLiteral("objectName \"%1\"").arg(objectName);
    if (!type.isEmpty()) parts << QStringLiteral("type %1").arg(type);
    if (!text.isEmpty()) parts << QStringLiteral("text \"%1\"").arg(text);
    if (!textContains.isEmpty()) parts << QStringLiteral("text containing \"%1\"").arg(textContains);
    for (auto p = props.cbegin(); p != props.cend(); ++p)
        parts << QStringLiteral("%1 = %2").arg(p.key(), p.value().toString());
    if (index) parts << QStringLiteral("match %1").arg(index);
    return parts.join(QStringLiteral(", "));
}

bool isOfType(const QObject* object, const QString& type) {
    const QByteArray t = type.toUtf8();
    for (const QMetaObject* m = object->metaObject(); m; m = m->superClass()) {
        const QByteArray name(m->className());
        // QML types are called "<File>_QMLTYPE_<n>" (or "_QML_<n>" when compiled).
        if (name == t || name.startsWith(t + "_QMLTYPE_") || name.startsWith(t + "_QML_"))
            return true;
    }
    return false;
}

QQuickItem* searchRoot(QQuickWindow* window, bool anywhere) {
    if (!window || !window->contentItem()) return nullptr;
    if (anywhere) return window->contentItem();
    if (QQuickItem* top = findTopRoute(window->contentItem())) return top;
    return window->contentItem();
}

QList<QQuickItem*> findItems(QQuickWindow* window, const Selector& selector) {
    QList<QQuickItem*> out;
    if (QQuickItem* root = searchRoot(window, selector.anywhere)) collect(root, selector, out);
    return out;
}

QQuickItem* findItem(QQuickWindow* window, const Selector& selector) {
    const auto all = findItems(window, selector);
    return selector.index >= 0 && selector.index < all.size() ? all.at(selector.index) : nullptr;
}

void scrollIntoView(QQuickItem* item) {
    for (QQuickItem* a = item->parentItem(); a; a = a->parentItem()) {
        if (!isFlickable(a)) continue;
        const double viewH = a->height();
        const double contentH = a->property("contentHeight").toDouble();
        const double originY = a->property("originY").toDouble();
        const double y = a->property("contentY").toDouble();
        // The item's place in the flickable's own coordinates.
        const QPointF top = item->mapToItem(a, QPointF(0, 0));
        const double itemTop = top.y(), itemBottom = top.y() + item->height();
        double target = y;
        if (itemBottom > viewH) target = y + (itemBottom - viewH) + 24;
        if (itemTop < 0) target = y + itemTop - 24;
        target = std::clamp(target, originY, std::max(originY, originY + contentH - viewH));
        if (std::abs(target - y) > 0.5) a->setProperty("contentY", target);
    }
}

bool scrollOnePage(QQuickItem* root) {
    QQuickItem* f = root ? firstScrollable(root) : nullptr;
    if (!f) return false;
    const double viewH = f->height();
    const double originY = f->property("originY").toDouble();
    const double maxY = originY + f->property("contentHeight").toDouble() - viewH;
    const double y = f->property("contentY").toDouble();
    if (y >= maxY - 0.5) return false;
    f->setProperty("contentY", std::min(maxY, y + viewH * 0.8));
    return true;
}

QString sceneSignature(QQuickWindow* window) {
    QString s;
    if (window && window->contentItem()) signatureOf(window->contentItem(), s);
    return s;
}

bool nothingLoading(QQuickItem* root) { return !root || !anyLoading(root); }

}  // namespace kivo::tour
