#pragma once
// Reading the host's configuration message and the backend's configuration record into one
// module keys update. Every rule that can reject a message lives here, so the channel service
// only sequences the steps.

#include "kivo_components/keys/module_keys.h"

#include <string>

namespace kivo::components {

struct HostMessage {
    bool fetchConfiguration = false;
    // Host branch: the whole update.
    ModuleKeysUpdate update;
    // Fetch branch: what the message itself contributes.
    std::string apiBaseUrl;
    std::string apiKey;
    std::string userId;
};

// Decodes and checks a "getResult" argument. Throws ConfigurationError naming the key and the
// fault (invalid JSON, not an object, a present value of another JSON type).
HostMessage parseHostMessage(const std::string& text);

// Fetch branch: the update built from the backend's record (nullptr when the backend has no
// configuration) and the host's base URL, key and user id. Throws ConfigurationError when a
// member of the record has the wrong type.
ModuleKeysUpdate updateFromConfigurationRecord(const ordered_json* record,
                                               const std::string& apiBaseUrl,
                                               const std::string& apiKey,
                                               const std::string& userId);

}  // namespace kivo::components
