#pragma once
// Platform services that record what the module asked of the device: keep-screen-on requests
// in order, and each audio session set up (always accepted). Nothing else does anything.

#include "platform/services/platform_services.h"

#include <vector>

namespace kivo::test {

class RecordingServices : public platform::PlatformServices {
public:
    void lockPortraitUp() override {}
    void setStatusBarTransparent() override {}
    void requestClose() override {}
    void setKeepScreenOn(bool on) override { screenOn.push_back(on); }
    bool configureAudioSession(const platform::AudioSessionConfiguration& c) override {
        sessions.push_back(c);
        return true;
    }

    std::vector<bool> screenOn;
    std::vector<platform::AudioSessionConfiguration> sessions;
};

}  // namespace kivo::test
