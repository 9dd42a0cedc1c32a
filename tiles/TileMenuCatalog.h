#pragma once

#include "dock_model/Tile.h"
#include "dock_model/model/ContextAction.h"

#include <QList>

#include <optional>

namespace palvo {

// The action catalog's menu for the tile, built with the modifier flags held; none when
// the catalog defines no menu for the tile's kind.
std::optional<QList<ContextAction>> catalogContextActions(const Tile& tile, quint64 modifierFlags);

} // namespace palvo
