#pragma once
// The module keys of a test: key "key", user "user-1", the test's backend and starting page.

#include "kivo_components/keys/module_keys.h"

#include <string>

namespace kivo::test {

inline components::ModuleKeys moduleKeys(std::string baseUrl, std::string startingPage = components::ModuleKeys{}.startingPage,
                                         std::string userId = "user-1") {
    components::ModuleKeys keys;
    keys.apiKey = "key";
    keys.userId = std::move(userId);
    keys.apiBaseUrl = std::move(baseUrl);
    keys.startingPage = std::move(startingPage);
    return keys;
}

}  // namespace kivo::test
