#pragma once
// Colours as 32-bit ARGB values, read from the host's hexadecimal texts.

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kivo::components {

struct Color {
    std::uint32_t argb = 0;

    constexpr std::uint32_t alpha() const { return argb >> 24; }
    constexpr std::uint32_t red() const { return (argb >> 16) & 0xFF; }
    constexpr std::uint32_t green() const { return (argb >> 8) & 0xFF; }
    constexpr std::uint32_t blue() const { return argb & 0xFF; }

    bool operator==(const Color&) const = default;
};

// AARRGGBB, upper case: the form the palette is written in everywhere.
std::string toArgbText(Color c);
std::ostream& operator<<(std::ostream& os, Color c);

// Raised for a colour text that is not hexadecimal.
class HexFormatError : public std::invalid_argument {
public:
    explicit HexFormatError(const std::string& text);
};

// '#3E66B9' and '3E66B9' give FF3E66B9; eight digits keep their own alpha; the first '#'
// anywhere is dropped; bits above 32 are dropped. Throws HexFormatError.
Color fromHex(std::string_view text);

// A colour with ten shades keyed 50, 100, 200 ... 900 (shade 500 is the colour made opaque).
struct MaterialColor {
    Color value;
    std::array<std::pair<int, Color>, 10> shades{};

    // The shade for a key; throws std::out_of_range for a key that is not one of the ten.
    Color shade(int key) const;
    bool operator==(const MaterialColor&) const = default;
};

MaterialColor toMaterialColor(Color color);

}  // namespace kivo::components

template <>
struct std::hash<kivo::components::Color> {
    std::size_t operator()(const kivo::components::Color& c) const noexcept {
        return std::hash<std::uint32_t>{}(c.argb);
    }
};
