#pragma once
// The typed base of a screen's C++ side.
//
// A screen model is a QML_ELEMENT that the screen's QML declares once. It finds the module's
// container through its QML context (the context property "stateContainer"; a C++ test sets
// `container` instead), holds its subscriptions for exactly as long as it lives (the QML item
// goes, the watch ends, and an auto-dispose holder nobody else watches goes too), and offers
// QML one typed `view` and typed Q_INVOKABLE operations:
//
//   class AssessmentInfoModel : public kivo::state::ScreenModel {
//       Q_OBJECT
//       QML_ELEMENT
//       Q_PROPERTY(kivo::components::AssessmentInfoView view READ view NOTIFY viewChanged)
//   public:
//       Q_INVOKABLE void close();
//   protected:
//       void bind() override {
//           watch(assessmentInfoViewProvider(id_), [this](const AssessmentInfoView& v) { setView(v); });
//       }
//   };
//
// bind() runs once the element is complete (outside QML: once it has a container) and again
// after rebind(); the subscriptions of the previous bind() are gone by then. An operation
// reaches a notifier with notifier(p.notifier()), which is null while unbound.
//
// Every tap, timer or arrival that moves the screen on asks mayAct() first: a covered page, a
// page that has left, or one still sliding in does nothing and counts nothing.
//
// Delegates and inline components below the model's file cannot use its id without a qmllint
// warning (Qt 6.4); they reach it as an attached object, `AssessmentsPageModel.open(index)`,
// when the class declares QML_ATTACHED(itself) and
//   static M* qmlAttachedProperties(QObject* o) { return state::nearestInContext<M>(o); }

#include "state/qml_bridge.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>

#ifndef Q_MOC_RUN
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#endif

namespace kivo::state {

// What a screen over an async holder shows: AsyncDisplay.Loading, .Error or .Data in QML.
namespace AsyncDisplay {
Q_NAMESPACE
enum Value { Loading, Error, Data };
Q_ENUM_NS(Value)
}  // namespace AsyncDisplay

AsyncDisplay::Value toAsyncDisplay(DisplayState state);

// An id as QML hands it over (decimal text, since a JavaScript number cannot hold every
// 64-bit id); absent when it is not a whole number.
std::optional<std::int64_t> parseId(const QString& text);

// The display of an async value (the screen rule of AsyncValue::displayState()).
template <class T>
AsyncDisplay::Value asyncDisplay(const AsyncValue<T>& value) {
    return toAsyncDisplay(value.displayState());
}

class ScreenModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    // The container when set; otherwise the one of the QML context.
    Q_PROPERTY(kivo::state::Container* container READ container WRITE setContainer NOTIFY containerChanged)
public:
    explicit ScreenModel(QObject* parent = nullptr);
    ~ScreenModel() override;

    Container* container() const { return bound_; }
    void setContainer(Container* c);

    // Puts the model in its QML context (nearestInContext finds it from delegates below).
    void classBegin() override;
    void componentComplete() override;

signals:
    void containerChanged();

protected:
    // Subscribes to what the screen shows (see the top of this file).
    virtual void bind() = 0;
    // Drops every subscription and binds again: call it when an input property changed.
    void rebind();
    // Ends the subscriptions (call it first in a destructor whose members the callbacks use).
    void unbind();
    bool isBound() const { return bound_ != nullptr; }
    // Whether a tap or timer of this screen may act now: bound, and its route (routeIdOf) is
    // the top one and has entered (Navigator::acceptsActionFrom). A screen outside a
    // navigator view (route 0) or a container without a navigator may always act.
    bool mayAct() const;
    // For what arrives by itself (an answer, a countdown's end): `act` runs at once when the
    // screen may act, or once its route, on top but still sliding in, has entered; never
    // when the screen is covered or gone. One such wait at a time: a later one replaces it.
    void whenMayAct(std::function<void()> act);
    // The route this screen belongs to (0: none).
    quint64 routeId() const;
    // The screen has made its one move (it is being replaced, closed or left): mayAct() is
    // false from now on, however many taps were queued behind the move.
    void leaveScreen() { left_ = true; }
    bool hasLeftScreen() const { return left_; }

#ifndef Q_MOC_RUN
    // onValue(value) at once and after every change, while bound. A holder that fails to
    // build is reported once as a warning and not delivered.
    template <class P, class F>
    void watch(const P& holder, F onValue) {
        Container* c = bound_;
        if (!c) return;
        auto deliver = [c, holder, onValue, self = QPointer<ScreenModel>(this)]() mutable {
            if (!self) return;
            try {
                // A holder's own value is handed over as it is held, not copied.
                if constexpr (requires { c->readShared(holder); }) {
                    const auto value = c->readShared(holder);
                    onValue(*value);
                } else {
                    onValue(c->read(holder));
                }
            } catch (const DisposedError&) {
                // The container is going away: nothing left to show.
            } catch (...) {
                self->warn(std::current_exception());
            }
        };
        subscriptions_.push_back(c->watch(holder, deliver));
        deliver();
    }
    // onChange(previous, next) after every change (not at once), while bound.
    template <class P, class F>
    void listen(const P& holder, F onChange) {
        if (Container* c = bound_) subscriptions_.push_back(c->listen(holder, std::move(onChange)));
    }
    template <class P>
    auto read(const P& holder) const {
        return bound_->read(holder);
    }
    // The notifier behind a holder, shared while an operation runs; null while unbound.
    template <class N>
    std::shared_ptr<N> notifier(const NotifierAccess<N>& access) const {
        if (!bound_) return nullptr;
        return bound_->notifierHandle(access);
    }
#endif

private:
    void warn(const std::exception_ptr& error) const;
    Container* findContainer() const;

    QPointer<Container> explicit_;
    QPointer<Container> bound_;
    std::vector<Subscription> subscriptions_;
    bool complete_ = false;
    bool left_ = false;
    QMetaObject::Connection entrance_;
};

// A screen whose input is one id that QML hands over as decimal text. A subclass names the
// property as its QML speaks it, over the members here:
//   Q_PROPERTY(QString assessmentId READ idText WRITE setIdText NOTIFY idChanged)
// and finds the parsed id in id(). New text binds the screen again.
class IdScreenModel : public ScreenModel {
    Q_OBJECT
public:
    using ScreenModel::ScreenModel;

    QString idText() const { return idText_; }
    void setIdText(const QString& text);

signals:
    void idChanged();

protected:
    // Absent until the text is a whole number (parseId).
    std::optional<std::int64_t> id() const { return id_; }

private:
    QString idText_;
    std::optional<std::int64_t> id_;
};

}  // namespace kivo::state
