#pragma once
// The module's three standard corner radii (all four corners).

namespace kivo::components {

inline constexpr double kSmallBorderRadiusCircular = 10;
inline constexpr double kMediumBorderRadiusCircular = 20;
inline constexpr double kBigBorderRadiusCircular = 50;

}  // namespace kivo::components
