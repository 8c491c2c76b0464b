#include "platform/services/keep_screen_on.h"

namespace kivo::platform {

struct KeepScreenOn::Shared {
    PlatformServices* services = nullptr;
    int holders = 0;
    std::uint64_t epoch = 1;  // holds of an earlier epoch were released by releaseAll()

    void tell(bool on) {
        if (!services) return;
        try {
            services->setKeepScreenOn(on);
        } catch (...) {
            // A platform that refuses leaves the screen to its own timeout.
        }
    }
};

KeepScreenOn::Hold::Hold(Hold&& other) noexcept
    : shared_(std::move(other.shared_)), epoch_(other.epoch_) {
    other.shared_.reset();
}

KeepScreenOn::Hold& KeepScreenOn::Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        reset();
        shared_ = std::move(other.shared_);
        epoch_ = other.epoch_;
        other.shared_.reset();
    }
    return *this;
}

void KeepScreenOn::Hold::reset() {
    auto shared = shared_.lock();
    shared_.reset();
    if (!shared || shared->epoch != epoch_ || shared->holders == 0) return;
    if (--shared->holders == 0) shared->tell(false);
}

bool KeepScreenOn::Hold::active() const {
    auto shared = shared_.lock();
    return shared && shared->epoch == epoch_;
}

KeepScreenOn::KeepScreenOn(PlatformServices* services) : shared_(std::make_shared<Shared>()) {
    shared_->services = services;
}

KeepScreenOn::~KeepScreenOn() { releaseAll(); }

KeepScreenOn::Hold KeepScreenOn::acquire() {
    if (shared_->holders++ == 0) shared_->tell(true);
    return Hold(shared_, shared_->epoch);
}

void KeepScreenOn::releaseAll() {
    ++shared_->epoch;
    if (shared_->holders > 0) {
        shared_->holders = 0;
        shared_->tell(false);
    }
}

int KeepScreenOn::holders() const { return shared_->holders; }

}  // namespace kivo::platform
