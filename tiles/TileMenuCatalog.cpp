#include "tiles/TileMenuCatalog.h"

namespace palvo {

std::optional<QList<ContextAction>> catalogContextActions(const Tile&, quint64) { return std::nullopt; }

} // namespace palvo
