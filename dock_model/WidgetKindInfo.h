#pragma once

#include "dock_model/model/TileSpan.h"
#include "dock_model/model/WidgetExpansionExtent.h"
#include "dock_model/model/WidgetKind.h"

#include <QString>

#include <vector>

namespace palvo {

// What the dock shows and allows for a kind of widget. For a plug-in's kind the values
// come from the plug-in registry at the moment of the call, with fallbacks when no
// plug-in is loaded under the identifier: the identifier as title, every span, 3 x 3.

// Localized for the built-in kinds.
QString widgetKindTitle(const WidgetKind& kind);
// The widths the kind may take, in order.
std::vector<TileSpan> widgetKindSupportedSpans(const WidgetKind& kind);
WidgetExpansionExtent widgetKindExpansionExtent(const WidgetKind& kind);

// `span` when `supported` holds it, else the last supported span, else one.
TileSpan resolveSpan(TileSpan span, const std::vector<TileSpan>& supported);

} // namespace palvo
