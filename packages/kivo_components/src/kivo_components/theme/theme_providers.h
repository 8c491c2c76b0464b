#pragma once
// The palette and the text theme, built from the host's maps in the module keys.

#include "kivo_components/theme/color_theme.h"
#include "kivo_components/theme/text_theme.h"

#include "state/container.h"

namespace kivo::components {

class ColorThemeNotifier : public state::Notifier<ColorTheme> {
public:
    ColorTheme build();
};

class TextThemeNotifier : public state::Notifier<TextTheme> {
public:
    TextTheme build();
};

inline const state::NotifierProvider<ColorThemeNotifier> colorThemeNotifierProvider{
    "colorThemeNotifierProvider"};
inline const state::NotifierProvider<TextThemeNotifier> textThemeNotifierProvider{
    "textThemeNotifierProvider"};

}  // namespace kivo::components
