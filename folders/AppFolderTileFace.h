#pragma once

#include "foundation/Geometry.h"
#include "settings_store/model/StoredEnumerations.h"

#include <QList>
#include <QString>

#include <optional>

namespace palvo {

// The face of an application folder's tile as one pure pass: a frosted plate with up to
// four small icons (grid) or a pile of up to three cards (stack), the backdrop that groups
// the folder with the tiles of its opened applications after it, and the collapse chevron
// of an inline folder expanded in the dock. Rects are in the face's coordinates (top left,
// y down).
namespace AppFolderTileFace {

inline constexpr int gridCapacity = 4;
inline constexpr int stackCapacity = 3;
inline constexpr double stackStep = 2.5;
inline constexpr double emptySlotOpacity = 0.06;
inline constexpr double backdropOpacity = 0.2;
inline constexpr double collapsedFaceOpacity = 0.14;
inline constexpr double collapseOverlayOpacity = 0.08;
inline constexpr double chevronOpacity = 0.9;

struct Inputs {
    double width = 0;
    double height = 0;
    double cornerRadius = 0;
    bool circle = false;
    bool stack = false;
    // The folder's applications' padding fractions (none: no inset), in folder order.
    QList<std::optional<double>> iconPaddingFractions;
    // The folder is inline and expanded in the dock.
    bool isExpandedInline = false;
    ResolvedDockWindowPosition edge = ResolvedDockWindowPosition::bottom;
    // The dock's tile size times the layout's content scale.
    double tileSize = 0;
    int groupedOpenedAppCount = 0;
    bool showsGroupedOpenedBackdrop = false;
};

struct GridCell {
    Rect frame;
    // None: an empty slot.
    std::optional<int> entry;
    // Where the icon is drawn, and for the circle shape the circle it is cut to.
    Rect iconRect;
    Rect clipRect;
    // An empty slot's shape: the rect and its corner radius (half the side for a circle).
    Rect slotRect;
    double slotRadius = 0;
};

struct StackCard {
    int entry = 0;
    double rotation = 0; // degrees, clockwise
    double dx = 0;
    double dy = 0;
};

struct Layout {
    bool showsStack = false;
    Rect plateRect;
    QList<GridCell> cells;     // row by row, empty when the stack shows
    QList<StackCard> cards;    // bottom to top, empty when the grid shows
    double cardInset = 0;      // the cards' transparency compensation inset
    double faceOpacity = 1;
    bool showsCollapseOverlay = false;
    QString chevronSymbol;     // "chevron.left" or "chevron.up"
    double chevronPointSize = 0;
    Rect backdropRect;
    double backdropOpacity = 0;
};

Layout layout(const Inputs& inputs);

// How many tiles after the folder's own the backdrop covers.
int groupedOpenedAppCount(bool suppressed, bool isInline, bool isExpandedInline, int appCount, bool showsGroupedOpenedAppsInDock, int runningAppCount);
bool showsGroupedOpenedBackdrop(bool magnification, int groupedCount, bool backdropSetting);

} // namespace AppFolderTileFace

} // namespace palvo
