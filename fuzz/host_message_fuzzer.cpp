// The host's configuration message under libFuzzer: every rule that can reject a message,
// the update of the module keys, the fetch branch's backend record, and the keys' text form
// (which copies and prints every value, as the module does when it applies them).
#include "kivo_components/services/host_configuration.h"

#include "platform/json_limits.h"

#include <cstdint>
#include <string>

using namespace kivo::components;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const HostMessage message = parseHostMessage(text);
        const ModuleKeys keys = applyUpdate(ModuleKeys{}, message.update);
        const ModuleKeys again = applyUpdate(keys, message.update);
        if (!(again == keys)) __builtin_trap();  // the same message twice changes nothing more
        (void)kivo::platform::toText(keys);
    } catch (const ConfigurationError&) {
    }
    // The same text as the backend's configuration record of the fetch branch.
    try {
        const ordered_json record = kivo::platform::parseJson(text);
        const ModuleKeys keys =
            applyUpdate(ModuleKeys{}, updateFromConfigurationRecord(&record, "http://b", "k", "u"));
        (void)kivo::platform::toText(keys);
    } catch (const ConfigurationError&) {
    } catch (const ordered_json::parse_error&) {
    }
    return 0;
}
