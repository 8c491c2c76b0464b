import QtQuick
import Kivo

// An SVG asset ("assets/icon_close.svg") painted entirely in one colour.
Image {
    id: root
    property string asset
    property color color: KivoTheme.colors.iconsColor
    source: asset ? KivoTheme.iconUrl(asset, color) : ""
    sourceSize.width: Math.max(1, Math.round(width))
    sourceSize.height: Math.max(1, Math.round(height))
    fillMode: Image.PreserveAspectFit
    smooth: true
    cache: true
}
