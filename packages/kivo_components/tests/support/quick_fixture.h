#pragma once
// Loads QML that imports "Kivo" into a real window (run the tests under xvfb-run -a), finds
// items by objectName, taps them and grabs screenshots into <build>/screenshots/.
//
//   kivo::test::QuickFixture f;
//   ASSERT_TRUE(f.loadQml("import Kivo\nRoundedButton { objectName: \"b\" }"));
//   f.tap(f.find("b"));
//   f.grab("rounded-button");   // <build>/screenshots/rounded-button.png

#include "kivo_components/common_widgets/media/media_views.h"
#include "kivo_components/kivo_components.h"
#include "kivo_components/theme/kivo_theme.h"
#include "kivo_components/theme/theme_providers.h"
#include "qt_test_helpers.h"

#include "state/container.h"
#include "state/qml_bridge.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include <QMetaEnum>

#include <memory>

#ifndef KIVO_BUILD_DIR
#define KIVO_BUILD_DIR "."
#endif

namespace kivo::test {

// What a media element shows (its `view`, a MediaView), as the value's name in lower case:
// "loading", "empty", "error", "video", "player", "image"; "" for an item without one.
inline QString mediaViewOf(const QObject* item) {
    const QVariant v = item ? item->property("view") : QVariant();
    if (!v.isValid()) return {};
    const char* key = QMetaEnum::fromType<components::MediaView::Value>().valueToKey(v.toInt());
    return key ? QString::fromLatin1(key).toLower() : QString();
}

class QuickFixture {
public:
    explicit QuickFixture(QSize size = {390, 844}) : view_(std::make_unique<QQuickView>()) {
        components::prepareEngine(*view_->engine());
        // QML finds its module's theme and shell through this container; a test that sets its
        // own (state::setContextContainer on the root context) replaces it.
        state::setContextContainer(view_->engine()->rootContext(), &container_);
        view_->resize(size);
        view_->setColor(Qt::white);
    }

    QQuickView& view() { return *view_; }
    // The container the loaded QML sees now (the fixture's own, or the one a test set).
    state::Container& container() {
        const QVariant v = view_->engine()->rootContext()->contextProperty(
            QString::fromLatin1(state::kContainerContextProperty));
        auto* c = qobject_cast<state::Container*>(v.value<QObject*>());
        return c ? *c : container_;
    }
    // The theme of that container (KivoTheme in the QML).
    components::KivoTheme& theme() { return *container().read(components::kivoThemeProvider); }
    QQmlEngine& engine() { return *view_->engine(); }
    QQuickItem* root() const { return rootItem_.get(); }

    // Loads QML source (the root must be an Item) and shows it; false with the errors in
    // errors() when it does not load.
    bool loadQml(const QString& qml) {
        rootItem_.reset();
        component_ = std::make_unique<QQmlComponent>(view_->engine());
        component_->setData(qml.toUtf8(), QUrl(QStringLiteral("qrc:/kivo_test/Snippet.qml")));
        return show(component_.get());
    }

    bool loadUrl(const QUrl& url) {
        rootItem_.reset();
        component_ = std::make_unique<QQmlComponent>(view_->engine(), url);
        return show(component_.get());
    }

    QString errors() const { return errors_; }

    // The object with this objectName in the scene (including popups), nullptr if none.
    QQuickItem* find(const QString& objectName) const {
        if (!view_->contentItem()) return nullptr;
        return findIn(view_->contentItem(), objectName);
    }
    template <typename T = QObject>
    T* findObject(const QString& objectName) const {
        return rootItem_ ? rootItem_->findChild<T*>(objectName) : nullptr;
    }

    QPointF centreOf(QQuickItem* item) const {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    }
    QRectF sceneRect(QQuickItem* item) const {
        return QRectF(item->mapToScene(QPointF(0, 0)), QSizeF(item->width(), item->height()));
    }
    // The part of the item that can be seen: its scene rectangle cut by every clipping item
    // above it and by the window.
    QRectF visibleRect(QQuickItem* item) const {
        QRectF shown = sceneRect(item).intersected(QRectF(0, 0, view_->width(), view_->height()));
        for (QQuickItem* up = item->parentItem(); up; up = up->parentItem())
            if (up->clip()) shown = shown.intersected(sceneRect(up));
        return shown;
    }

    // A mouse click at the item's centre (or at a scene point), once no route of a navigator
    // view is entering (its input guard would take the click: a person waits for the page).
    // A tap on an item waits until its centre is in the window and has stopped moving (a page
    // sliding in under load is slower than any fixed wait).
    void tap(QQuickItem* item) {
        waitForEntrances();
        waitSteady(item);
        tapAt(centreOf(item));
    }
    // True once the item's centre is inside the window and has stopped moving.
    bool waitSteady(QQuickItem* item) {
        QPointF last(-1e9, -1e9);
        return waitUntil([&] {
            const QPointF now = centreOf(item);
            const bool still = now == last;
            last = now;
            if (!still) spin(std::chrono::milliseconds(20));
            return still && QRectF(0, 0, view_->width(), view_->height()).contains(now);
        }, std::chrono::seconds(5));
    }
    void tapAt(QPointF scenePoint) {
        waitForEntrances();
        QTest::mouseClick(view_.get(), Qt::LeftButton, Qt::NoModifier, scenePoint.toPoint());
        spin(std::chrono::milliseconds(30));
    }
    void doubleTap(QQuickItem* item) {
        waitForEntrances();
        const QPoint p = centreOf(item).toPoint();
        QTest::mouseDClick(view_.get(), Qt::LeftButton, Qt::NoModifier, p);
        spin(std::chrono::milliseconds(30));
    }

    // Renders the window and returns the frame.
    QImage frame() {
        spin(std::chrono::milliseconds(50));
        return view_->grabWindow();
    }

    // Saves the current frame as <build>/screenshots/<name>.png and returns it.
    QImage grab(const QString& name) {
        QImage image = frame();
        const QString dir = QStringLiteral(KIVO_BUILD_DIR "/screenshots");
        QDir().mkpath(dir);
        image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        return image;
    }

    void settle(std::chrono::milliseconds time = std::chrono::milliseconds(400)) { spin(time); }

    // True while a navigator view holds input back for an entering route.
    bool inputHeld() const {
        if (!view_->contentItem()) return false;
        return anyGuardEnabled(view_->contentItem());
    }
    bool waitForEntrances() {
        return waitUntil([this] { return !inputHeld(); }, std::chrono::milliseconds(5000));
    }

private:
    bool show(QQmlComponent* component) {
        errors_.clear();
        if (component->isLoading())
            waitUntil([component] { return !component->isLoading(); });
        view_->show();
        // In the window before completion, so that onCompleted handlers see it.
        QObject* object = component->beginCreate(view_->engine()->rootContext());
        auto* item = qobject_cast<QQuickItem*>(object);
        if (!item) {
            if (object) component->completeCreate();
            errors_ = component->errorString();
            delete object;
            return false;
        }
        item->setParentItem(view_->contentItem());
        item->setSize(QSizeF(view_->width(), view_->height()));
        component->completeCreate();
        rootItem_.reset(item);
        if (component->isError()) {
            errors_ = component->errorString();
            return false;
        }
        if (!QTest::qWaitForWindowExposed(view_.get(), kivo::test::scaledMs(5000))) {
            errors_ = QStringLiteral("window not exposed");
            return false;
        }
        spin(std::chrono::milliseconds(50));
        return true;
    }

    static bool anyGuardEnabled(QQuickItem* item) {
        // MouseArea has an `enabled` of its own (QQuickItem::isEnabled does not see it).
        if (item->objectName() == QLatin1String("navigatorInputGuard") && item->property("enabled").toBool()) return true;
        for (QQuickItem* child : item->childItems())
            if (anyGuardEnabled(child)) return true;
        return false;
    }

    static QQuickItem* findIn(QQuickItem* item, const QString& name) {
        if (item->objectName() == name) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* hit = findIn(child, name)) return hit;
        return nullptr;
    }

    state::Container container_;  // outlives the view and what it shows (declared first)
    std::unique_ptr<QQuickView> view_;
    std::unique_ptr<QQmlComponent> component_;  // outlives the item it made (declared first)
    std::unique_ptr<QQuickItem> rootItem_;
    QString errors_;
};

}  // namespace kivo::test
