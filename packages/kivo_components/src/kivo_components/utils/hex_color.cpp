#include "kivo_components/utils/hex_color.h"

#include <cmath>
#include <cstdio>

namespace kivo::components {

std::string toArgbText(Color c) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(c.argb));
    return buf;
}

std::ostream& operator<<(std::ostream& os, Color c) { return os << toArgbText(c); }

HexFormatError::HexFormatError(const std::string& text)
    : std::invalid_argument("invalid hexadecimal colour: '" + text + "'") {}

namespace {
int hexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}
}  // namespace

Color fromHex(std::string_view text) {
    std::string s;
    if (text.size() == 6 || text.size() == 7) s = "ff";
    s += text;
    if (auto hash = s.find('#'); hash != std::string::npos) s.erase(hash, 1);
    if (s.empty()) throw HexFormatError(std::string(text));
    std::uint32_t value = 0;
    for (char ch : s) {
        const int d = hexDigit(ch);
        if (d < 0) throw HexFormatError(std::string(text));
        value = (value << 4) | static_cast<std::uint32_t>(d);  // keeps the low 32 bits
    }
    return Color{value};
}

Color MaterialColor::shade(int key) const {
    for (const auto& [k, c] : shades)
        if (k == key) return c;
    throw std::out_of_range("no shade " + std::to_string(key));
}

MaterialColor toMaterialColor(Color color) {
    MaterialColor out{color, {}};
    for (int i = 0; i < 10; ++i) {
        // 0.05, then 0.1 * i in double precision (0.1 * 3 is 0.30000000000000004).
        const double strength = i == 0 ? 0.05 : 0.1 * i;
        const int key = static_cast<int>(std::lround(strength * 1000));
        const double ds = 0.5 - strength;
        auto channel = [ds](std::uint32_t c) {
            const double base = ds < 0 ? static_cast<double>(c) : 255.0 - static_cast<double>(c);
            return static_cast<std::uint32_t>(static_cast<long>(c) + std::lround(base * ds));
        };
        const std::uint32_t argb = 0xFF000000u | (channel(color.red()) << 16) |
                                   (channel(color.green()) << 8) | channel(color.blue());
        out.shades[static_cast<std::size_t>(i)] = {key, Color{argb}};
    }
    return out;
}

}  // namespace kivo::components
