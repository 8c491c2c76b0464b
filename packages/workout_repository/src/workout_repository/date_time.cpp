#include "workout_repository/date_time.h"

#include <chrono>
#include <cstdio>

namespace kivo::workout {

namespace {

// Reads exactly `count` digits at `pos`.
bool digits(std::string_view s, std::size_t& pos, int count, int& out) {
    if (pos + count > s.size()) return false;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    pos += count;
    out = v;
    return true;
}

bool take(std::string_view s, std::size_t& pos, char c) {
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

constexpr std::int64_t kMicrosPerSecond = 1'000'000;

}  // namespace

std::optional<DateTime> DateTime::parse(std::string_view s) {
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0;
    if (!digits(s, pos, 4, year) || !take(s, pos, '-') || !digits(s, pos, 2, month) ||
        !take(s, pos, '-') || !digits(s, pos, 2, day))
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month),
                                           std::chrono::day(day)};
    if (!date.ok()) return std::nullopt;

    int hour = 0, minute = 0, second = 0;
    std::int64_t micros = 0;
    if (pos < s.size() && (s[pos] == 'T' || s[pos] == 't' || s[pos] == ' ')) {
        ++pos;
        if (!digits(s, pos, 2, hour) || !take(s, pos, ':') || !digits(s, pos, 2, minute))
            return std::nullopt;
        if (take(s, pos, ':')) {
            if (!digits(s, pos, 2, second)) return std::nullopt;
            if (take(s, pos, '.') || take(s, pos, ',')) {
                int count = 0;
                while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
                    // Finer than microseconds is dropped.
                    if (count < 6) micros = micros * 10 + (s[pos] - '0');
                    ++count;
                    ++pos;
                }
                if (count == 0) return std::nullopt;
                for (int i = count; i < 6; ++i) micros *= 10;
            }
        }
        if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    }

    bool utc = false;
    std::int64_t offsetSeconds = 0;
    if (take(s, pos, 'Z') || take(s, pos, 'z')) {
        utc = true;
    } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        const int sign = s[pos] == '-' ? -1 : 1;
        ++pos;
        int oh = 0, om = 0;
        if (!digits(s, pos, 2, oh)) return std::nullopt;
        const bool colon = take(s, pos, ':');
        if ((colon || pos < s.size()) && !digits(s, pos, 2, om)) return std::nullopt;
        if (oh > 23 || om > 59) return std::nullopt;
        utc = true;
        offsetSeconds = sign * (oh * 3600 + om * 60);
    }
    if (pos != s.size()) return std::nullopt;

    const std::int64_t days = std::chrono::sys_days(date).time_since_epoch().count();
    const std::int64_t seconds =
        days * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
    return DateTime{seconds * kMicrosPerSecond + micros, utc};
}

std::string DateTime::toIso8601() const {
    std::int64_t seconds = microsecondsSinceEpoch / kMicrosPerSecond;
    std::int64_t micros = microsecondsSinceEpoch % kMicrosPerSecond;
    if (micros < 0) {
        micros += kMicrosPerSecond;
        --seconds;
    }
    std::int64_t days = seconds / 86400;
    std::int64_t daySeconds = seconds % 86400;
    if (daySeconds < 0) {
        daySeconds += 86400;
        --days;
    }
    const std::chrono::year_month_day date{std::chrono::sys_days(std::chrono::days(days))};
    char buffer[64];
    const int written = std::snprintf(
        buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<int>(daySeconds / 3600), static_cast<int>(daySeconds / 60 % 60),
        static_cast<int>(daySeconds % 60));
    std::string out(buffer, static_cast<std::size_t>(written));
    char fraction[16];
    if (micros % 1000 == 0)
        std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(micros / 1000));
    else
        std::snprintf(fraction, sizeof fraction, ".%06d", static_cast<int>(micros));
    out += fraction;
    if (isUtc) out += 'Z';
    return out;
}

std::ostream& operator<<(std::ostream& os, const DateTime& t) { return os << t.toIso8601(); }

}  // namespace kivo::workout
