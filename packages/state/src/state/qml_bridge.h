#pragma once
// The QML side of the state container: one generic element, HolderWatch, that watches a
// holder by name and exposes its state; a registry where each screen-facing holder is made
// visible with one declaration.
//
//   void registerAssessmentHolders() {
//       KIVO_EXPOSE(assessmentsProvider);
//       KIVO_EXPOSE(assessmentSeriesProvider).operation("addAnswer", &AssessmentSeries::addAnswer);
//   }
//   kivo::state::registerQmlTypes("Kivo");            // HolderWatch, Container, Completion
//   kivo::state::setContextContainer(engine.rootContext(), &container);
//
//   HolderWatch { id: series; holder: "assessmentSeriesProvider"; args: [serieId] }
//   // series.status: "loading" | "error" | "data" (AsyncValue::displayState), series.data,
//   // series.refreshing, series.reloading, series.error
//   series.invoke("addAnswer", answer)          // value, or a Completion for async operations:
//   series.invoke("submit").then(function(result) {...}, function(error) {...})
//
// Destroying the element ends its watch; an auto-dispose holder nobody else watches goes.
// A subtree gets a scope through a child QQmlContext (setContextContainer) or the element's
// `container` property.

#include "state/container.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QVariantList>

#ifndef Q_MOC_RUN
#include "state/variant.h"

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>
#endif

class QQmlContext;

namespace kivo::state {

// The context property through which QML elements find their container.
inline constexpr const char* kContainerContextProperty = "stateContainer";

// What a HolderWatch shows.
struct Snapshot {
    QString status = QStringLiteral("loading");
    bool refreshing = false;
    bool reloading = false;
    QString error;
    QVariant data;
    bool operator==(const Snapshot&) const = default;
};

// A promise-like result of an async operation called from QML.
class Completion : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool done READ done NOTIFY finished)
    Q_PROPERTY(bool failed READ failed NOTIFY finished)
    Q_PROPERTY(QVariant result READ result NOTIFY finished)
    Q_PROPERTY(QString error READ error NOTIFY finished)
public:
    explicit Completion(QObject* parent = nullptr) : QObject(parent) {}
    bool done() const { return done_; }
    bool failed() const { return failed_; }
    QVariant result() const { return result_; }
    QString error() const { return error_; }

    // onDone(result) or onError(message), at once when already finished.
    Q_INVOKABLE void then(const QJSValue& onDone, const QJSValue& onError = QJSValue());

    void resolve(const QVariant& result);
    void reject(const QString& message);

signals:
    void finished();

private:
    void call();
    bool done_ = false;
    bool failed_ = false;
    QVariant result_;
    QString error_;
    QJSValue onDone_;
    QJSValue onError_;
};

// One exposed holder (or family), type-erased for the bridge.
class ExposedHolder {
public:
    virtual ~ExposedHolder() = default;
    virtual Subscription watch(Container& c, const QVariantList& args,
                               std::function<void()> onChange) const = 0;
    virtual Snapshot snapshot(Container& c, const QVariantList& args) const = 0;
    // Returns the operation's value, or a Completion (parented to completionParent) for an
    // operation that returns a task. Throws std::invalid_argument for unknown operations or
    // arguments of the wrong kind.
    virtual QVariant invoke(Container& c, const QVariantList& args, const QString& operation,
                            const QVariantList& operationArgs, QObject* completionParent) const = 0;
};

#ifndef Q_MOC_RUN
namespace detail {

template <class T>
struct IsAsyncValue : std::false_type {};
template <class T>
struct IsAsyncValue<AsyncValue<T>> : std::true_type {};

template <class T>
struct IsTask : std::false_type {};
template <class T>
struct IsTask<QCoro::Task<T>> : std::true_type {
    using Value = T;
};

template <class V>
Snapshot snapshotOf(const V& v) {
    Snapshot s;
    if constexpr (IsAsyncValue<V>::value) {
        s.status = QString::fromLatin1(displayStateName(v.displayState()));
        s.refreshing = v.isRefreshing();
        s.reloading = v.isReloading();
        if (v.hasError()) s.error = QString::fromStdString(v.errorMessage());
        if (v.hasData()) s.data = platform::toVariant(*v.dataOrNull());
    } else {
        s.status = QStringLiteral("data");
        s.data = platform::toVariant(v);
    }
    return s;
}

template <class T>
QCoro::Task<> runOperation(QCoro::Task<T> task, QPointer<Completion> completion,
                           std::shared_ptr<const void> keepNotifier, std::shared_ptr<const void> keepArgs) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            if (completion) completion->resolve(QVariant());
        } else {
            auto result = co_await task;
            if (completion) completion->resolve(platform::toVariant(result));
        }
    } catch (...) {
        if (completion) completion->reject(QString::fromStdString(exceptionMessage(std::current_exception())));
    }
    (void)keepNotifier;
    (void)keepArgs;
}

template <class R>
QVariant operationResult(R&& r, std::shared_ptr<const void> keepNotifier,
                         std::shared_ptr<const void> keepArgs, QObject* completionParent) {
    using D = std::decay_t<R>;
    if constexpr (IsTask<D>::value) {
        auto* completion = new Completion(completionParent);
        runOperation<typename IsTask<D>::Value>(std::move(r), completion, std::move(keepNotifier),
                                                std::move(keepArgs));
        return QVariant::fromValue(static_cast<QObject*>(completion));
    } else {
        return platform::toVariant(r);
    }
}

template <class N>
using Operation = std::function<QVariant(const std::shared_ptr<N>&, const QVariantList&, QObject*)>;

template <class N, class C, class R, class... P, std::size_t... I>
Operation<N> makeOperation(R (C::*fn)(P...), std::index_sequence<I...>) {
    return [fn](const std::shared_ptr<N>& n, const QVariantList& in, QObject* parent) -> QVariant {
        using Args = std::tuple<std::decay_t<P>...>;
        // The arguments live until the operation's task ends (it may take them by reference).
        auto args = std::make_shared<Args>(fromVariant<std::decay_t<P>>(in.value(static_cast<qsizetype>(I)))...);
        C& self = *n;
        if constexpr (std::is_void_v<R>) {
            (self.*fn)(std::get<I>(*args)...);
            return QVariant();
        } else {
            return operationResult((self.*fn)(std::get<I>(*args)...), n, args, parent);
        }
    };
}

template <class N, class C, class R, class... P>
Operation<N> makeOperation(R (C::*fn)(P...)) {
    static_assert(std::is_base_of_v<C, N>, "the operation must be a member of the holder's notifier");
    return makeOperation<N>(fn, std::index_sequence_for<P...>{});
}

template <class F>
concept IsFamily = requires { typename F::Argument; };

template <class P>
struct InstanceOf {
    using Type = P;
};
template <IsFamily F>
struct InstanceOf<F> {
    using Type = std::invoke_result_t<const F&, typename F::Argument>;
};

template <class P>
concept HasNotifier = requires(const P& p) { p.notifier(); };

template <class P>
class Exposed final : public ExposedHolder {
public:
    using Instance = typename InstanceOf<P>::Type;
    using V = typename Instance::Value;

    explicit Exposed(P provider) : provider_(std::move(provider)) {}

    Instance instance(const QVariantList& args) const {
        if constexpr (IsFamily<P>) {
            using A = typename P::Argument;
            if constexpr (kivo::state::detail::IsTuple<A>::value)
                return provider_(fromVariant<A>(QVariant(args)));
            else
                return provider_(fromVariant<A>(args.value(0)));
        } else {
            return provider_;
        }
    }

    Subscription watch(Container& c, const QVariantList& args,
                       std::function<void()> onChange) const override {
        return c.watch(instance(args), std::move(onChange));
    }

    Snapshot snapshot(Container& c, const QVariantList& args) const override {
        try {
            return snapshotOf(c.read(instance(args)));
        } catch (...) {
            Snapshot s;
            s.status = QStringLiteral("error");
            s.error = QString::fromStdString(exceptionMessage(std::current_exception()));
            return s;
        }
    }

    QVariant invoke(Container& c, const QVariantList& args, const QString& operation,
                    const QVariantList& operationArgs, QObject* parent) const override {
        auto it = operations_.find(operation);
        if (it == operations_.end())
            throw std::invalid_argument("unknown operation " + operation.toStdString());
        return it->second(c, instance(args), operationArgs, parent);
    }

    template <class Fn>
    void addOperation(const QString& name, Fn fn) {
        static_assert(HasNotifier<Instance>, "operations belong to notifier holders");
        using N = std::remove_reference_t<decltype(std::declval<Container&>().read(
            std::declval<const Instance&>().notifier()))>;
        auto op = makeOperation<N>(fn);
        operations_[name] = [op](Container& c, const Instance& inst, const QVariantList& in,
                                 QObject* parent) {
            return op(c.notifierHandle(inst.notifier()), in, parent);
        };
    }

private:
    P provider_;
    std::map<QString, std::function<QVariant(Container&, const Instance&, const QVariantList&, QObject*)>>
        operations_;
};

}  // namespace detail

// Adds operations to an exposed holder: .operation("name", &Notifier::member).
template <class P>
class ExposeBuilder {
public:
    explicit ExposeBuilder(std::shared_ptr<detail::Exposed<P>> e) : e_(std::move(e)) {}
    template <class Fn>
    ExposeBuilder& operation(const QString& name, Fn fn) {
        e_->addOperation(name, fn);
        return *this;
    }

private:
    std::shared_ptr<detail::Exposed<P>> e_;
};
#endif

// Holders visible to QML, by name.
class Registry {
public:
    static Registry& global();

#ifndef Q_MOC_RUN
    template <class P>
    ExposeBuilder<P> expose(const QString& name, const P& provider) {
        auto e = std::make_shared<detail::Exposed<P>>(provider);
        holders_[name] = e;
        return ExposeBuilder<P>(e);
    }
#endif
    const ExposedHolder* find(const QString& name) const;
    QStringList names() const;

private:
    std::map<QString, std::shared_ptr<ExposedHolder>> holders_;
};

// Watches one holder for QML.
class HolderWatch : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString holder READ holder WRITE setHolder NOTIFY holderChanged)
    Q_PROPERTY(QVariantList args READ args WRITE setArgs NOTIFY argsChanged)
    Q_PROPERTY(kivo::state::Container* container READ container WRITE setContainer NOTIFY containerChanged)
    Q_PROPERTY(QString status READ status NOTIFY stateChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY stateChanged)
    Q_PROPERTY(bool reloading READ reloading NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(QVariant data READ data NOTIFY stateChanged)
public:
    explicit HolderWatch(QObject* parent = nullptr);
    ~HolderWatch() override;

    QString holder() const { return holder_; }
    void setHolder(const QString& h);
    QVariantList args() const { return args_; }
    void setArgs(const QVariantList& a);
    // The explicit container; without one, the context property "stateContainer".
    Container* container() const { return container_; }
    void setContainer(Container* c);

    QString status() const { return snap_.status; }
    bool refreshing() const { return snap_.refreshing; }
    bool reloading() const { return snap_.reloading; }
    QString error() const { return snap_.error; }
    QVariant data() const { return snap_.data; }

    // Calls an operation of the holder's notifier with up to four arguments.
    Q_INVOKABLE QVariant invoke(const QString& operation, const QVariant& a1 = QVariant(),
                                const QVariant& a2 = QVariant(), const QVariant& a3 = QVariant(),
                                const QVariant& a4 = QVariant());

    void classBegin() override {}
    void componentComplete() override;

signals:
    void holderChanged();
    void argsChanged();
    void containerChanged();
    void stateChanged();

private:
    Container* effectiveContainer() const;
    void resubscribe();
    void refresh();
    void setSnapshot(Snapshot s);

    QString holder_;
    QVariantList args_;
    QPointer<Container> container_;
    QPointer<Container> watched_;
    const ExposedHolder* exposed_ = nullptr;
    Subscription sub_;
    Snapshot snap_;
    bool complete_ = false;
};

// Registers HolderWatch, Container (uncreatable) and Completion (uncreatable) under uri.
void registerQmlTypes(const char* uri, int versionMajor = 1, int versionMinor = 0);

// Gives a QML context (and the items created in it) its container or scope.
void setContextContainer(QQmlContext* context, Container* container);

// The container of a QML object: the nearest "stateContainer" up its context chain; null for
// an object that QML did not create or whose contexts have none.
Container* contextContainer(const QObject* object);

// Screen models (and the small models of controls) put themselves in the QML context that
// created them, so that delegates and inline components below it, which cannot use the ids
// of their file without a qmllint warning, reach them as an attached object:
//   AssessmentsPageModel.open(index)    // static M* qmlAttachedProperties(QObject* o)
//                                       //     { return nearestInContext<M>(o); }
void addToContext(QObject* model);
// The object of type M nearest up `object`'s context chain, or null.
QObject* nearestInContext(const QObject* object, const QMetaObject& type);
template <class M>
M* nearestInContext(const QObject* object) {
    return static_cast<M*>(nearestInContext(object, M::staticMetaObject));
}

}  // namespace kivo::state

#define KIVO_EXPOSE(holder) ::kivo::state::Registry::global().expose(QStringLiteral(#holder), holder)
