#include "kivo_components/theme/theme_values.h"

#include <QMetaProperty>

namespace kivo::components {

namespace {
template <class G>
G fromVariantMap(const QVariantMap& map) {
    G out;
    const QMetaObject& mo = G::staticMetaObject;
    for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i) {
        const QMetaProperty p = mo.property(i);
        const auto it = map.constFind(QString::fromLatin1(p.name()));
        if (it != map.constEnd()) p.writeOnGadget(&out, *it);
    }
    return out;
}
}  // namespace

ThemeColors ThemeColors::fromMap(const QVariantMap& colors) { return fromVariantMap<ThemeColors>(colors); }
ThemeFonts ThemeFonts::fromMap(const QVariantMap& fonts) { return fromVariantMap<ThemeFonts>(fonts); }

}  // namespace kivo::components
