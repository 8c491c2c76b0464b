#include "state/container.h"

#include <QDebug>
#include <QMetaObject>

#include <algorithm>

namespace kivo::state {

std::string exceptionMessage(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

const char* displayStateName(DisplayState s) {
    switch (s) {
    case DisplayState::Loading: return "loading";
    case DisplayState::Error: return "error";
    case DisplayState::Data: return "data";
    }
    return "loading";
}

namespace detail {

void reportListenerFailure(const std::string& holder) {
    qWarning().noquote() << "kivo::state: a listener of" << QString::fromStdString(holder)
                         << "threw:" << QString::fromStdString(exceptionMessage(std::current_exception()));
}

// ---- scheduler ----

void Scheduler::enqueue(const std::shared_ptr<ElementBase>& e) {
    if (e->queued) return;
    e->queued = true;
    queue.push_back(e);
}

void Scheduler::flush() {
    if (flushing) return;
    flushing = true;
    struct Reset {
        bool& f;
        ~Reset() { f = false; }
    } reset{flushing};
    // Lowest depth first, so that a holder rebuilds once after all its dependencies did.
    while (!queue.empty()) {
        auto best = queue.end();
        int bestDepth = 0;
        std::shared_ptr<ElementBase> chosen;
        for (auto it = queue.begin(); it != queue.end(); ++it) {
            auto e = it->lock();
            if (!e) continue;
            if (best == queue.end() || e->depth < bestDepth) {
                best = it;
                bestDepth = e->depth;
                chosen = e;
            }
        }
        if (!chosen) {
            queue.clear();
            break;
        }
        queue.erase(best);
        chosen->queued = false;
        // Unwatched holders stay dirty and recompute on their next read.
        if (chosen->dirty && !chosen->disposed && chosen->listenerCount() > 0) chosen->rebuildNow();
    }
}

void Scheduler::scheduleDisposeCheck(const std::shared_ptr<ElementBase>& e) {
    disposeCandidates.push_back(e);
    if (disposePosted || !context) return;
    disposePosted = true;
    std::weak_ptr<Scheduler> weak = self;
    QMetaObject::invokeMethod(
        context.data(),
        [weak] {
            if (auto s = weak.lock()) s->runDisposeChecks();
        },
        Qt::QueuedConnection);
}

void Scheduler::runDisposeChecks() {
    disposePosted = false;
    // Disposing one holder can leave its dependencies unwatched: those go in the same pass.
    while (!disposeCandidates.empty()) {
        auto candidates = std::move(disposeCandidates);
        disposeCandidates.clear();
        for (auto& w : candidates) {
            auto e = w.lock();
            if (e && !e->disposed && !e->keepAlive && e->listenerCount() == 0) e->dispose();
        }
    }
}

// ---- elements ----

void ElementBase::markDirty(Reason reason) {
    if (disposed) return;
    if (reason == Reason::Dependency)
        pending = Reason::Dependency;
    else if (pending != Reason::Dependency)
        pending = reason;
    dirty = true;
    scheduler->enqueue(shared_from_this());
}

void ElementBase::ensureFresh() {
    if (dirty && !building && !disposed) rebuildNow();
}

void ElementBase::rebuildNow() {
    auto self = shared_from_this();
    const Reason reason = std::exchange(pending, Reason::None);
    dirty = false;
    build(reason);
}

std::shared_ptr<RefState> ElementBase::beginBuild() {
    auto next = std::make_shared<RefState>();
    next->element = weak_from_this();
    next->core = core;
    auto old = std::exchange(ref, next);
    ++generation;
    depth = 0;
    building = true;
    if (old) old->retire();
    return next;
}

void ElementBase::dispose() {
    if (disposed) return;
    auto self = shared_from_this();
    disposed = true;
    dirty = false;
    if (ref) ref->retire();
    releaseResources();
    if (auto c = core.lock()) c->forget(key, this);
    notifyDisposed();  // wakes those who await it (only a dying container disposes watched holders)
}

void ElementBase::lastListenerLeft() {
    if (!keepAlive && !disposed) scheduler->scheduleDisposeCheck(shared_from_this());
}

void RefState::retire() {
    if (!mounted) return;
    mounted = false;
    auto subs = std::move(cancels);
    cancels.clear();
    for (auto& c : subs) c();
    auto fns = std::move(disposers);
    disposers.clear();
    for (auto& f : fns) {
        try {
            f();
        } catch (...) {
            qWarning().noquote() << "kivo::state: an onDispose callback threw:"
                                 << QString::fromStdString(exceptionMessage(std::current_exception()));
        }
    }
}

// ---- core ----

const Override* Core::overrideFor(const ProviderKey& key) const {
    const Override* family = nullptr;
    for (const auto& o : overrides) {
        if (o.key().identity != key.identity) continue;
        if (o.wholeFamily()) {
            if (!family) family = &o;
        } else if (o.key() == key) {
            return &o;
        }
    }
    return family;
}

std::shared_ptr<ElementBase> Core::obtain(const ProviderKey& key,
                                          const std::shared_ptr<const DefBase>& def) {
    if (!alive) throw DisposedError("the state container is gone");
    if (auto it = elements.find(key); it != elements.end()) return it->second;
    if (const auto* o = overrideFor(key)) return create(key, o->makeDef(key, def));
    if (parent) return parent->obtain(key, def);
    return create(key, def);
}

std::shared_ptr<ElementBase> Core::find(const ProviderKey& key) {
    if (!alive) return nullptr;
    if (auto it = elements.find(key); it != elements.end()) return it->second;
    if (overrideFor(key)) return nullptr;
    return parent ? parent->find(key) : nullptr;
}

std::shared_ptr<ElementBase> Core::create(const ProviderKey& key,
                                          const std::shared_ptr<const DefBase>& def) {
    auto e = def->createElement(def);
    e->core = weak_from_this();
    e->scheduler = scheduler;
    e->key = key;
    e->name = def->name;
    e->keepAlive = def->keepAlive;
    elements.emplace(key, e);
    e->build(Reason::None);
    if (!e->keepAlive && !e->disposed) scheduler->scheduleDisposeCheck(e);
    return e;
}

void Core::invalidate(const ProviderKey& key) {
    if (auto e = find(key)) {
        e->markDirty(Reason::Invalidated);
        e->scheduler->flush();
    }
}

void Core::forget(const ProviderKey& key, const ElementBase* e) {
    auto it = elements.find(key);
    if (it != elements.end() && it->second.get() == e) elements.erase(it);
}

void Core::disposeAll() {
    alive = false;
    while (!elements.empty()) {
        std::vector<std::shared_ptr<ElementBase>> all;
        all.reserve(elements.size());
        for (auto& [k, e] : elements) all.push_back(e);
        for (auto& e : all) e->dispose();
        // Anything left was not disposable through its key; drop it.
        for (auto& e : all) forget(e->key, e.get());
    }
}

}  // namespace detail

// ---- Ref ----

std::shared_ptr<detail::Core> Ref::liveCore(bool forWatch) const {
    if (!state_) throw DisposedError("empty Ref");
    if (forWatch && !state_->mounted) throw DisposedError("Ref used after its holder was disposed or rebuilt");
    auto core = state_->core.lock();
    if (!core || !core->alive) throw DisposedError("the state container is gone");
    return core;
}

std::shared_ptr<detail::Core> Ref::quietCore() const {
    auto core = state_ ? state_->core.lock() : nullptr;
    return core && core->alive && core->owner ? core : nullptr;
}

void Ref::keep(Subscription sub) const {
    auto holder = std::make_shared<Subscription>(std::move(sub));  // std::function wants a copy
    state_->cancels.push_back([holder] { holder->cancel(); });
}

void Ref::invalidateSelf() const {
    if (!mounted()) return;
    if (auto e = state_->element.lock()) {
        e->markDirty(detail::Reason::Invalidated);
        e->scheduler->flush();
    }
}

void Ref::onDispose(std::function<void()> fn) const {
    if (!fn) return;
    if (!mounted()) {
        fn();  // already gone: clean up at once
        return;
    }
    state_->disposers.push_back(std::move(fn));
}

Container* Ref::container() const {
    if (!state_) return nullptr;
    auto core = state_->core.lock();
    return core ? core->owner.data() : nullptr;
}

// ---- Container ----

Container::Container(std::vector<Override> overrides, QObject* parent)
    : Container(nullptr, std::move(overrides), parent) {}

Container::Container(Container* parentScope, std::vector<Override> overrides, QObject* parent)
    : QObject(parent), core_(std::make_shared<detail::Core>()) {
    core_->owner = this;
    core_->overrides = std::move(overrides);
    if (parentScope) {
        core_->parent = parentScope->core_;
        core_->scheduler = parentScope->core_->scheduler;
    } else {
        core_->scheduler = std::make_shared<detail::Scheduler>();
        core_->scheduler->context = this;
        core_->scheduler->self = core_->scheduler;
    }
}

Container::~Container() {
    // Scopes first: their holders may watch ours.
    const auto children = findChildren<Container*>(Qt::FindDirectChildrenOnly);
    for (auto* c : children) delete c;
    core_->disposeAll();
}

Container* Container::createChild(std::vector<Override> overrides, QObject* qparent) {
    return new Container(this, std::move(overrides), qparent ? qparent : this);
}

Container* Container::parentScope() const {
    return core_->parent ? core_->parent->owner.data() : nullptr;
}

void Container::invalidateFamily(const void* identity) {
    std::vector<std::shared_ptr<detail::ElementBase>> hit;
    for (auto* c = core_.get(); c; c = c->parent.get())
        for (auto& [k, e] : c->elements)
            if (k.identity == identity) hit.push_back(e);
    for (auto& e : hit) e->markDirty(detail::Reason::Invalidated);
    core_->scheduler->flush();
}

}  // namespace kivo::state
