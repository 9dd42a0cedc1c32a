#pragma once

#include "foundation/Geometry.h"
#include "settings_store/model/StoredEnumerations.h"
#include "tiles/TileNeighbours.h"
#include "workspace/AppWindow.h"
#include "workspace/WorkspaceService.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

namespace palvo {

// One window as a preview card shows it.
struct WindowPreviewCard {
    AppWindow window;
    QString title;
    QString appName;
    bool isMinimized = false;
    // The cached picture's key, when the caches hold a picture of the window.
    bool hasImage = false;
    // Where the card stands inside the panel (top-left space of the panel).
    Rect frame;
    bool operator==(const WindowPreviewCard&) const = default;
};

enum class WindowPreviewArrangement { thumbnails, list };

// The cards of a preview panel and their arrangement: pure functions of the windows,
// the settings and the caches, so the panel, the switcher and the tests agree.
namespace WindowPreviewCards {

inline constexpr double panelPadding = 10;
inline constexpr double cardSpacing = 8;
// A thumbnail card: the picture's box (the 480 x 300 preview at 0.4) and a title line.
inline constexpr double thumbnailImageWidth = 192;
inline constexpr double thumbnailImageHeight = 120;
inline constexpr double thumbnailTitleHeight = 22;
inline constexpr int thumbnailColumns = 4;
inline constexpr double listRowWidth = 280;
inline constexpr double listRowHeight = 30;
// The gap between the tile and the panel.
inline constexpr double anchorGap = 8;

// The label of a minimized window's card.
QString minimizedLabel();

// Thumbnails when the layout asks for them, or for `auto_` when pictures can be taken
// (the screen-capture permission); a list otherwise.
WindowPreviewArrangement arrangement(WindowSwitcherLayout layout, bool screenCaptureGranted);

// The windows of the applications in the registry's order (most recently focused first),
// minimized ones only when `includesMinimized`.
QList<AppWindow> windowsFor(const QStringList& bundleIdentifiers, bool includesMinimized);

// The cards of `windows`, laid out; `previews` are the open windows' pictures and
// `minimizedPreviews` the minimized ones' (a minimized window without one shows its open
// picture when there is one).
QList<WindowPreviewCard> cards(const QList<AppWindow>& windows, WindowPreviewArrangement arrangement,
    const WorkspaceService::PreviewImages& previews, const WorkspaceService::PreviewImages& minimizedPreviews);

// The panel's size for these cards.
QSize panelSize(const QList<WindowPreviewCard>& cards, WindowPreviewArrangement arrangement);

// Whether a card has a picture to show.
bool hasCardImage(const AppWindow& window, const WorkspaceService::PreviewImages& previews,
    const WorkspaceService::PreviewImages& minimizedPreviews);

// The panel's frame in the bottom-left screen space: beside the tile on `edge`, centred
// along it, held inside `visibleFrame` (when it has an area).
Rect panelFrame(const Rect& anchorFrame, RectEdge edge, QSize size, const Rect& visibleFrame);

} // namespace WindowPreviewCards

} // namespace palvo
