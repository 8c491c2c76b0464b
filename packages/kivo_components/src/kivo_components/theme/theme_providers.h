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

// The module's theme as QML sees it (KivoTheme, kivo_theme.h): one object per container,
// kept alive with it. MyApp applies the two holders above and the app-wide keys to it.
class KivoTheme;
KivoTheme* makeKivoTheme(state::Ref& ref);
inline const state::Provider<KivoTheme*> kivoThemeProvider{"kivoThemeProvider", makeKivoTheme,
                                                           {.keepAlive = true}};

}  // namespace kivo::components
