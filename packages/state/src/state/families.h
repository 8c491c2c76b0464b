#pragma once
// Families: holders keyed by an argument, family(arg) being the instance. A part of
// state/container.h.

#include "state/holders.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace kivo::state {

// ---- families -----------------------------------------------------------------------------

namespace detail {
// Identity and name of a family; each argument gets its own definition bound to it.
struct FamilyHead {
    std::string name;
    bool keepAlive = false;
};

template <class Arg>
ProviderKey familyKey(const FamilyHead* head, const Arg& arg) {
    return ProviderKey{head, std::make_shared<const Key<Arg>>(arg)};
}

template <class Arg>
const Arg& keyArg(const ProviderKey& key) {
    return static_cast<const Key<Arg>&>(*key.arg).value;
}

template <class D>
std::shared_ptr<D> familyDef(const FamilyHead& head, const std::string& argText) {
    auto d = std::make_shared<D>();
    d->name = head.name + "(" + argText + ")";
    d->keepAlive = head.keepAlive;
    return d;
}
}  // namespace detail

// A plain holder keyed by Arg: family(arg) is the instance; equal args give one instance.
template <class Arg, class T>
class ProviderFamily {
public:
    using Argument = Arg;
    using Build = std::function<T(Ref&, const Arg&)>;
    ProviderFamily(std::string name, Build build, Options options = {})
        : head_(std::make_shared<detail::FamilyHead>(detail::FamilyHead{std::move(name), options.keepAlive})),
          build_(std::move(build)) {}

    Provider<T> operator()(Arg arg) const {
        auto d = detail::familyDef<detail::PlainDef<T>>(*head_, detail::argText(arg));
        d->fn = [build = build_, arg](Ref& ref) { return build(ref, arg); };
        return Provider<T>(detail::Internal{}, detail::familyKey(head_.get(), arg), d);
    }
    // Every instance builds with this instead.
    Override overrideWith(Build build) const {
        return Override(detail::ProviderKey{head_.get(), nullptr}, true,
                        [build](const detail::ProviderKey& key,
                                const std::shared_ptr<const detail::DefBase>& original) {
                            auto d = detail::copyHead<detail::PlainDef<T>>(original);
                            d->fn = [build, arg = detail::keyArg<Arg>(key)](Ref& ref) {
                                return build(ref, arg);
                            };
                            return std::shared_ptr<const detail::DefBase>(d);
                        });
    }
    const std::string& name() const { return head_->name; }
    const void* identity() const { return head_.get(); }

private:
    std::shared_ptr<const detail::FamilyHead> head_;
    Build build_;
};

// An async holder keyed by Arg: build is Task<T>(Ref, const Arg&); the argument stays alive
// for the whole build.
template <class Arg, class T>
class FutureProviderFamily {
public:
    using Argument = Arg;
    using Build = std::function<QCoro::Task<T>(Ref, const Arg&)>;
    FutureProviderFamily(std::string name, Build build, Options options = {})
        : head_(std::make_shared<detail::FamilyHead>(detail::FamilyHead{std::move(name), options.keepAlive})),
          build_(std::move(build)) {}

    FutureProvider<T> operator()(Arg arg) const {
        auto d = detail::familyDef<detail::AsyncDef<T>>(*head_, detail::argText(arg));
        auto key = detail::familyKey(head_.get(), arg);
        d->fn = bind(build_, std::move(arg));
        return FutureProvider<T>(detail::Internal{}, std::move(key), d);
    }
    Override overrideWith(Build build) const {
        return Override(detail::ProviderKey{head_.get(), nullptr}, true,
                        [build](const detail::ProviderKey& key,
                                const std::shared_ptr<const detail::DefBase>& original) {
                            auto d = detail::copyHead<detail::AsyncDef<T>>(original);
                            d->fn = bind(build, detail::keyArg<Arg>(key));
                            return std::shared_ptr<const detail::DefBase>(d);
                        });
    }
    const std::string& name() const { return head_->name; }
    const void* identity() const { return head_.get(); }

private:
    // The bound argument lives in the definition, which the running build keeps alive.
    struct Bound {
        Build build;
        Arg arg;
        QCoro::Task<T> operator()(Ref ref) const { return build(std::move(ref), arg); }
    };
    static std::function<QCoro::Task<T>(Ref)> bind(Build build, Arg arg) {
        return Bound{std::move(build), std::move(arg)};
    }
    std::shared_ptr<const detail::FamilyHead> head_;
    Build build_;
};

// A notifier keyed by Arg: N::build(const Arg&).
template <class N, class Arg>
class NotifierProviderFamily {
public:
    using Argument = Arg;
    using Factory = std::function<std::shared_ptr<N>()>;
    explicit NotifierProviderFamily(std::string name, Options options = {})
        : NotifierProviderFamily(std::move(name), detail::defaultFactory<N>(), options) {}
    NotifierProviderFamily(std::string name, Factory factory, Options options = {})
        : head_(std::make_shared<detail::FamilyHead>(detail::FamilyHead{std::move(name), options.keepAlive})),
          factory_(std::move(factory)) {}

    NotifierProvider<N> operator()(Arg arg) const {
        auto d = detail::familyDef<detail::NotifierDef<N>>(*head_, detail::argText(arg));
        d->create = factory_;
        d->callBuild = [arg](N& n) { return n.build(arg); };
        return NotifierProvider<N>(detail::Internal{}, detail::familyKey(head_.get(), arg), d);
    }
    Override overrideWith(Factory factory) const {
        return Override(detail::ProviderKey{head_.get(), nullptr}, true,
                        [factory](const detail::ProviderKey&,
                                  const std::shared_ptr<const detail::DefBase>& original) {
                            auto d = detail::copyHead<detail::NotifierDef<N>>(original);
                            d->create = factory;
                            d->callBuild =
                                static_cast<const detail::NotifierDef<N>&>(*original).callBuild;
                            return std::shared_ptr<const detail::DefBase>(d);
                        });
    }
    const std::string& name() const { return head_->name; }
    const void* identity() const { return head_.get(); }

private:
    std::shared_ptr<const detail::FamilyHead> head_;
    Factory factory_;
};

// An async notifier keyed by Arg: member coroutine N::build(const Arg&).
template <class N, class Arg>
class AsyncNotifierProviderFamily {
public:
    using Argument = Arg;
    using Factory = std::function<std::shared_ptr<N>()>;
    explicit AsyncNotifierProviderFamily(std::string name, Options options = {})
        : AsyncNotifierProviderFamily(std::move(name), detail::defaultFactory<N>(), options) {}
    AsyncNotifierProviderFamily(std::string name, Factory factory, Options options = {})
        : head_(std::make_shared<detail::FamilyHead>(detail::FamilyHead{std::move(name), options.keepAlive})),
          factory_(std::move(factory)) {}

    AsyncNotifierProvider<N> operator()(Arg arg) const {
        auto d = detail::familyDef<detail::AsyncNotifierDef<N>>(*head_, detail::argText(arg));
        d->create = factory_;
        d->callBuild = Bound{arg};
        return AsyncNotifierProvider<N>(detail::Internal{}, detail::familyKey(head_.get(), arg), d);
    }
    Override overrideWith(Factory factory) const {
        return Override(detail::ProviderKey{head_.get(), nullptr}, true,
                        [factory](const detail::ProviderKey&,
                                  const std::shared_ptr<const detail::DefBase>& original) {
                            auto d = detail::copyHead<detail::AsyncNotifierDef<N>>(original);
                            d->create = factory;
                            d->callBuild =
                                static_cast<const detail::AsyncNotifierDef<N>&>(*original).callBuild;
                            return std::shared_ptr<const detail::DefBase>(d);
                        });
    }
    const std::string& name() const { return head_->name; }
    const void* identity() const { return head_.get(); }

private:
    struct Bound {
        Arg arg;
        QCoro::Task<typename N::State> operator()(N& n) const { return n.build(arg); }
    };
    std::shared_ptr<const detail::FamilyHead> head_;
    Factory factory_;
};

}  // namespace kivo::state
