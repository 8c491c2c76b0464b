#pragma once
// Whether the texts a screen draws are drawn whole: no word broken across lines, no text
// elided (but where the design caps its lines), no line running out of its own box or cut by a clipping box around it, no two
// texts on one spot, no line covered by a solid panel drawn over it or half on one drawn
// under it. Scrolling is not
// cutting: along the axis a list or flickable scrolls, its edge may cross a text.

#include <QColor>
#include <QFontMetricsF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <functional>

namespace kivo::test {

// A host's large-text theme: every text style at 1.5 times its default size.
inline QVariantMap largeTextStyles() {
    const QList<std::pair<const char*, double>> sizes{
        {"display_large", 85.5}, {"display_medium", 67.5}, {"display_small", 54},
        {"headline_large", 48},  {"headline_medium", 42},  {"headline_small", 36},
        {"title_large", 33},     {"title_medium", 24},     {"title_small", 21},
        {"body_large", 24},      {"body_medium", 21},      {"body_small", 18},
        {"label_large", 21},     {"label_medium", 18},     {"label_small", 16.5}};
    QVariantMap styles;
    for (const auto& [key, size] : sizes) styles.insert(QString::fromLatin1(key), QVariantMap{{"size", size}});
    return styles;
}

// The texts (QML Text) under `root` that are drawn: visible, opaque, not empty, and in
// sight: not on a route another route covers, not behind an open popup (a modal dialog in
// the window's overlay), where they may well lie under what covers them.
inline QList<QQuickItem*> drawnTexts(QQuickItem* root) {
    QQuickItem* popup = nullptr;
    if (QQuickWindow* window = root->window())
        for (QQuickItem* child : window->contentItem()->childItems())
            if (child->inherits("QQuickOverlay"))
                for (QQuickItem* item : child->childItems())
                    if (item->inherits("QQuickPopupItem") && item->isVisible() && item->opacity() > 0.01) popup = item;
    QList<QQuickItem*> out;
    std::function<void(QQuickItem*, bool)> walk = [&](QQuickItem* item, bool inPopup) {
        if (!item->isVisible() || item->opacity() <= 0) return;
        if (item->objectName().startsWith(QLatin1String("route-")) && item->property("kivoRouteId").isValid() &&
            !item->property("isTop").toBool())
            return;
        inPopup = inPopup || item == popup;
        if (item->inherits("QQuickText") && !item->property("text").toString().trimmed().isEmpty() &&
            (!popup || inPopup))
            out.push_back(item);
        for (QQuickItem* child : item->childItems()) walk(child, inPopup);
    };
    walk(root, false);
    return out;
}

// One line per fault, naming the text; empty when every text is whole.
inline QStringList textFaults(QQuickItem* root) {
    QStringList faults;
    QList<QQuickItem*> texts = drawnTexts(root);
    auto box = [](QQuickItem* t) {
        // The painted lines: as wide as the widest (placed as the text is aligned; a word
        // may run over the item's width), as high as all of them.
        const qreal w = t->property("contentWidth").toReal();
        const int align = t->property("horizontalAlignment").toInt();
        const qreal left = align == Qt::AlignRight ? t->width() - w : align == Qt::AlignHCenter ? (t->width() - w) / 2 : 0;
        return t->mapRectToScene(QRectF(left, 0, w, t->property("contentHeight").toReal()));
    };
    auto scrolls = [](QQuickItem* up, Qt::Orientation axis) {
        if (up->inherits("QQuickListView"))
            return up->property("orientation").toInt() == int(axis);
        if (!up->inherits("QQuickFlickable")) return false;
        const int dir = up->property("flickableDirection").toInt();  // Auto, H, V, both
        if (dir == 0)
            return axis == Qt::Horizontal ? up->property("contentWidth").toReal() > up->width()
                                          : up->property("contentHeight").toReal() > up->height();
        return dir == 3 || dir == (axis == Qt::Horizontal ? 1 : 2);
    };
    auto nameOf = [](QQuickItem* t) {
        return QStringLiteral("\"%1\" (%2)").arg(t->property("text").toString().replace('\n', ' '), t->objectName());
    };
    // The part of a text's lines that its clipping boxes and the window let show; a text
    // clipped away whole (a closed band) is not drawn at all.
    auto shownPart = [&](QQuickItem* t) {
        QRectF shown = box(t);
        for (QQuickItem* up = t->parentItem(); up; up = up->parentItem())
            if (up->clip() || !up->parentItem()) shown &= up->mapRectToScene(QRectF(0, 0, up->width(), up->height()));
        return shown;
    };
    QList<QQuickItem*> seen;
    for (QQuickItem* t : texts)
        if (!shownPart(t).isEmpty()) seen.push_back(t);
    texts = seen;
    for (QQuickItem* t : texts) {
        const QString text = t->property("text").toString();
        const QString name = nameOf(t);
        // A text whose lines the design caps (elidesByDesign, KivoText.qml) may end in an ellipsis.
        if (t->property("truncated").toBool() && !t->property("elidesByDesign").toBool())
            faults << name + QStringLiteral(" is elided");
        const QFontMetricsF metrics(t->property("font").value<QFont>());
        // Only these modes break a word too long for a line; the others let it run over.
        const int wrap = t->property("wrapMode").toInt();
        if (wrap == 3 || wrap == 4)  // WrapAnywhere, Wrap
        for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            if (metrics.horizontalAdvance(word) > t->width() + 0.5)
                faults << name + QStringLiteral(" breaks \"%1\" (%2 wide in %3)")
                                     .arg(word).arg(metrics.horizontalAdvance(word)).arg(t->width());
        if (t->property("contentHeight").toReal() > t->height() + 0.5)
            faults << name + QStringLiteral(" runs out of its own box");
        else if (t->property("contentWidth").toReal() > t->width() + 0.5)
            faults << name + QStringLiteral(" runs out of its own box (%1 wide in %2)")
                                 .arg(t->property("contentWidth").toReal()).arg(t->width());
        // Up to the window (the last edge): a list's own edge along the axis it scrolls, and
        // every edge above it on that axis, is where scrolled content ends, not a cut.
        const QRectF lines = box(t);
        bool scrolledX = false;
        bool scrolledY = false;
        for (QQuickItem* up = t->parentItem(); up; up = up->parentItem()) {
            scrolledX = scrolledX || scrolls(up, Qt::Horizontal);
            scrolledY = scrolledY || scrolls(up, Qt::Vertical);
            if (!up->clip() && up->parentItem()) continue;
            const QRectF edge = up->mapRectToScene(QRectF(0, 0, up->width(), up->height()));
            const bool cutX = !scrolledX && (lines.left() < edge.left() - 0.5 || lines.right() > edge.right() + 0.5);
            const bool cutY = !scrolledY && (lines.top() < edge.top() - 0.5 || lines.bottom() > edge.bottom() + 0.5);
            if (cutX || cutY) faults << name + QStringLiteral(" is cut by %1").arg(up->objectName());
        }
    }
    // Scrolled content may pass under what stays put (a button over a list): only texts that
    // scroll together must keep apart.
    auto layer = [](QQuickItem* t) {
        for (QQuickItem* up = t->parentItem(); up; up = up->parentItem())
            if (up->inherits("QQuickFlickable")) return up;
        return static_cast<QQuickItem*>(nullptr);
    };
    for (int i = 0; i < texts.size(); ++i)
        for (int j = i + 1; j < texts.size(); ++j) {
            if (layer(texts[i]) != layer(texts[j])) continue;
            // A shadow drawn under its text is the same text on the same spot.
            if (texts[i]->property("text") == texts[j]->property("text")) continue;
            const QRectF a = box(texts[i]).adjusted(0.5, 0.5, -0.5, -0.5);
            if (a.intersects(box(texts[j])))
                faults << QStringLiteral("\"%1\" overlaps \"%2\"")
                              .arg(texts[i]->property("text").toString(), texts[j]->property("text").toString());
        }
    // A solid panel drawn after a text (above it) on its lines covers them; a popup's panel
    // (drawn in the window's overlay) covers the page on purpose.
    QList<QQuickItem*> painted;  // in the order they are drawn
    std::function<void(QQuickItem*)> paint = [&](QQuickItem* item) {
        if (!item->isVisible() || item->opacity() <= 0 || item->inherits("QQuickOverlay")) return;
        QList<QQuickItem*> children = item->childItems();
        std::stable_sort(children.begin(), children.end(),
                         [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
        auto child = children.begin();
        for (; child != children.end() && (*child)->z() < 0; ++child) paint(*child);
        painted.push_back(item);
        for (; child != children.end(); ++child) paint(*child);
    };
    paint(root);
    auto solid = [](QQuickItem* item) {
        if (!item->inherits("QQuickRectangle") || item->width() < 1 || item->height() < 1) return false;
        for (QQuickItem* up = item; up; up = up->parentItem())
            if (up->opacity() < 1) return false;
        return item->property("color").value<QColor>().alpha() == 255;
    };
    for (QQuickItem* t : texts) {
        const auto at = std::find(painted.begin(), painted.end(), t);
        if (at == painted.end()) continue;
        const QRectF lines = box(t).adjusted(0.5, 0.5, -0.5, -0.5);
        // Lines half on a solid panel drawn under them cross its edge (a sheet's top over a
        // header's last line): only the topmost panel under each line's spot counts.
        // A list at rest is laid out as designed: its texts keep off the edges of what stays
        // put too. Only the part of the lines that shows counts.
        const QRectF shown = shownPart(t).adjusted(0.5, 0.5, -0.5, -0.5);
        bool atRest = true;
        for (QQuickItem* up = t->parentItem(); up; up = up->parentItem())
            if (up->inherits("QQuickFlickable"))
                atRest = atRest && qAbs(up->property("contentY").toReal() - up->property("originY").toReal()) < 0.5 &&
                         qAbs(up->property("contentX").toReal() - up->property("originX").toReal()) < 0.5;
        for (auto under = std::make_reverse_iterator(at); under != painted.rend() && !shown.isEmpty(); ++under) {
            QQuickItem* panel = *under;
            if (!solid(panel) || (layer(panel) != layer(t) && !(atRest && layer(panel) == nullptr))) continue;
            const QRectF r = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
            if (!shown.intersects(r)) continue;
            if (!r.contains(shown))
                faults << nameOf(t) + QStringLiteral(" crosses the edge of %1")
                              .arg(panel->objectName().isEmpty() ? QStringLiteral("a panel") : panel->objectName());
            break;
        }
        for (auto above = at + 1; above != painted.end(); ++above) {
            QQuickItem* panel = *above;
            if (!solid(panel) || layer(panel) != layer(t)) continue;
            if (lines.intersects(panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()))))
                faults << nameOf(t) + QStringLiteral(" is covered by %1")
                              .arg(panel->objectName().isEmpty() ? QStringLiteral("a panel") : panel->objectName());
        }
    }
    return faults;
}

}  // namespace kivo::test
