#include "dock_window/DockTileFeed.h"

namespace palvo {

DockTileFeed::DockTileFeed() = default;

DockTileFeed::~DockTileFeed() = default;

void DockTileFeed::setSnapshot(DockTileSnapshot snapshot)
{
    snapshot_.setIfChanged(std::move(snapshot));
}

} // namespace palvo
