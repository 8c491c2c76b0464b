#pragma once
// What the window draws, for the accessibility audit to hold against what a screen reader
// reads over AT-SPI. Every element of the window's accessible tree (the same tree Qt's
// AT-SPI bridge serves; its object paths end in the element's QAccessible::uniqueId) is
// described by what a sighted person sees of it:
//   {"id": 123, "type": "Tappable", "objectName": "...", "route": "assessments",
//    "hidden": "" | "invisible" | "transparent" | "clipped" | "off-window" | "covered"
//              | "behind-dialog",
//    "enabled": true, "rect": [x, y, w, h],
//    "state": {"checked": true, "expanded": false, "value": 3, "from": 0, "to": 10, ...}}
// "hidden" says why nothing of it can be seen: its route is covered by another route, a
// popup dialog is open elsewhere, a clipping ancestor (a closed panel) shows none of it, ...
// "state" holds the item's own drawn properties of those names (bound to its screen model).

#include <nlohmann/json.hpp>

class QQuickWindow;

namespace kivo::tour {

nlohmann::ordered_json accessibilityTruth(QQuickWindow* window);

}  // namespace kivo::tour
