#pragma once
// A point in time read from ISO-8601 text ("2024-03-01T09:30:00.250Z", "2024-03-01 09:30",
// "2024-03-01T11:30:00+02:00", "2024-03-01"). A text with a zone (Z or an offset) is held in
// UTC; a text without one keeps its wall-clock time and is written back without a zone.

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace kivo::workout {

struct DateTime {
    // Microseconds since 1970-01-01T00:00:00 (UTC, or wall-clock time when !isUtc).
    std::int64_t microsecondsSinceEpoch = 0;
    bool isUtc = true;

    // Absent for a text that is not an ISO-8601 date or date-time.
    static std::optional<DateTime> parse(std::string_view text);
    // "YYYY-MM-DDTHH:MM:SS.mmm" (six fraction digits when the time has microseconds), then
    // "Z" for a UTC time.
    std::string toIso8601() const;

    bool operator==(const DateTime&) const = default;
};

// The text form is the ISO-8601 text.
std::ostream& operator<<(std::ostream& os, const DateTime& t);

}  // namespace kivo::workout

template <>
struct std::hash<kivo::workout::DateTime> {
    std::size_t operator()(const kivo::workout::DateTime& t) const noexcept {
        return std::hash<std::int64_t>{}(t.microsecondsSinceEpoch) ^ (t.isUtc ? 0x9e37u : 0u);
    }
};
