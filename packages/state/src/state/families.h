#pragma once
// Families: holders keyed by an argument, family(arg) being the instance; equal arguments give
// one instance. A part of state/container.h.

#include "state/detail/builds.h"
#include "state/holders.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace kivo::state {

namespace detail {

// Identity and name of a family; each argument gets its own definition bound to it.
struct FamilyHead {
    std::string name;
    bool keepAlive = false;
};

// What every family shares. H is the holder type of an instance, D its definition type.
template <class H, class D, class Arg>
class Family {
public:
    using Argument = Arg;

    const std::string& name() const { return head_->name; }
    const void* identity() const { return head_.get(); }

protected:
    Family(std::string name, Options options)
        : head_(std::make_shared<FamilyHead>(FamilyHead{std::move(name), options.keepAlive})) {}

    // The instance of arg; bind(def, arg) completes its definition.
    template <class Bind>
    H instance(const Arg& arg, const Bind& bind) const {
        auto d = std::make_shared<D>();
        d->name = head_->name + "(" + argText(arg) + ")";
        d->keepAlive = head_->keepAlive;
        bind(*d, arg);
        return H(Internal{}, ProviderKey{head_.get(), std::make_shared<const Key<Arg>>(arg)}, d);
    }
    // An override of every instance: bind(def, arg) changes a copy of its definition.
    template <class Bind>
    Override overrideEvery(Bind bind) const {
        return editedOverride<D>(ProviderKey{head_.get(), nullptr}, true,
                                 [bind](D& d, const ProviderKey& key) {
                                     bind(d, static_cast<const Key<Arg>&>(*key.arg).value);
                                 });
    }

private:
    std::shared_ptr<const FamilyHead> head_;
};

// Families of holders built by a function of the Ref and the argument.
template <class H, class R, class Arg>
class ComputedFamily : public Family<H, ComputeDef<R>, Arg> {
public:
    using Build = std::function<R(typename BuildKind<R>::Input, const Arg&)>;

    ComputedFamily(std::string name, Build build, Options options = {})
        : Family<H, ComputeDef<R>, Arg>(std::move(name), options), build_(std::move(build)) {}

    H operator()(Arg arg) const {
        return this->instance(arg,
                              [this](ComputeDef<R>& d, const Arg& a) { d.fn = bind(build_, a); });
    }
    // Every instance builds with this instead.
    Override overrideWith(Build build) const {
        return this->overrideEvery(
            [build](ComputeDef<R>& d, const Arg& a) { d.fn = bind(build, a); });
    }

private:
    // The argument lives in the definition, which a running build keeps alive: an async build
    // may hold it by reference across its awaits.
    static typename ComputeDef<R>::Fn bind(Build build, Arg arg) {
        using Input = typename BuildKind<R>::Input;
        return [build = std::move(build), arg = std::move(arg)](Input ref) {
            return build(std::forward<Input>(ref), arg);
        };
    }
    Build build_;
};

// Families of notifier holders: N::build(const Arg&).
template <class H, class N, class R, class Arg>
class NotifierFamily : public Family<H, NotifierDef<N, R>, Arg> {
public:
    using Factory = std::function<std::shared_ptr<N>()>;

    explicit NotifierFamily(std::string name, Options options = {})
        : NotifierFamily(std::move(name), defaultFactory<N>(), options) {}
    NotifierFamily(std::string name, Factory factory, Options options = {})
        : Family<H, NotifierDef<N, R>, Arg>(std::move(name), options),
          factory_(std::move(factory)) {}

    H operator()(Arg arg) const {
        return this->instance(arg, [this](NotifierDef<N, R>& d, const Arg& a) {
            d.create = factory_;
            d.callBuild = [a](N& n) { return n.build(a); };  // the argument lives in the definition
        });
    }
    // Every instance uses this notifier object; its build(arg) runs as N::build(arg).
    Override overrideWith(Factory factory) const {
        return this->overrideEvery(
            [factory](NotifierDef<N, R>& d, const Arg&) { d.create = factory; });
    }

private:
    Factory factory_;
};

}  // namespace detail

// A plain holder keyed by Arg: build is T(Ref&, const Arg&).
template <class Arg, class T>
class ProviderFamily : public detail::ComputedFamily<Provider<T>, T, Arg> {
public:
    using detail::ComputedFamily<Provider<T>, T, Arg>::ComputedFamily;
};

// An async holder keyed by Arg: build is Task<T>(Ref, const Arg&); the argument stays alive
// for the whole build.
template <class Arg, class T>
class FutureProviderFamily : public detail::ComputedFamily<FutureProvider<T>, QCoro::Task<T>, Arg> {
public:
    using detail::ComputedFamily<FutureProvider<T>, QCoro::Task<T>, Arg>::ComputedFamily;
};

// A notifier keyed by Arg: N::build(const Arg&).
template <class N, class Arg>
class NotifierProviderFamily
    : public detail::NotifierFamily<NotifierProvider<N>, N, typename N::State, Arg> {
public:
    using detail::NotifierFamily<NotifierProvider<N>, N, typename N::State, Arg>::NotifierFamily;
};

// An async notifier keyed by Arg: member coroutine N::build(const Arg&).
template <class N, class Arg>
class AsyncNotifierProviderFamily
    : public detail::NotifierFamily<AsyncNotifierProvider<N>, N,
                                    QCoro::Task<typename N::State>, Arg> {
public:
    using detail::NotifierFamily<AsyncNotifierProvider<N>, N, QCoro::Task<typename N::State>,
                                 Arg>::NotifierFamily;
};

}  // namespace kivo::state
