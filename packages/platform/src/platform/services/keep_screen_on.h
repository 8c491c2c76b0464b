#pragma once
// Counts the module's requests to keep the screen on and tells the platform only when the
// first one starts and the last one ends. A request is a Hold: move-only, released when it
// is destroyed or reset. releaseAll() (the module closes) switches the screen back at once;
// the holds still out turn inert, so their later release changes nothing.
//
//   KeepScreenOn keep(services);
//   auto hold = keep.acquire();   // services.setKeepScreenOn(true)
//   hold.reset();                 // services.setKeepScreenOn(false)

#include "platform/services/platform_services.h"

#include <cstdint>
#include <memory>

namespace kivo::platform {

class KeepScreenOn {
    struct Shared;

public:
    class Hold {
    public:
        Hold() = default;
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { reset(); }
        void reset();
        bool active() const;

    private:
        friend class KeepScreenOn;
        Hold(std::weak_ptr<Shared> shared, std::uint64_t epoch)
            : shared_(std::move(shared)), epoch_(epoch) {}
        std::weak_ptr<Shared> shared_;
        std::uint64_t epoch_ = 0;
    };

    // `services` may be null (nothing to tell) and must outlive this object.
    explicit KeepScreenOn(PlatformServices* services);
    ~KeepScreenOn();
    KeepScreenOn(const KeepScreenOn&) = delete;
    KeepScreenOn& operator=(const KeepScreenOn&) = delete;

    Hold acquire();
    void releaseAll();
    int holders() const;
    bool isOn() const { return holders() > 0; }

private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace kivo::platform
