#pragma once

namespace palvo {

// The size of a widget's expanded view, in dock tiles.
struct WidgetExpansionExtent {
    int widthTiles = 3;
    int heightTiles = 3;

    bool operator==(const WidgetExpansionExtent&) const = default;
};

} // namespace palvo
