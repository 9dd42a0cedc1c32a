#pragma once

#include "foundation/Geometry.h"
#include "settings_store/model/StoredEnumerations.h"

#include <QString>

#include <optional>

namespace palvo {

// The geometry of the tile faces inside the space a face is offered (origin at its top
// left, y down). Pure functions, computed for every drawing.

// ---- Application face ----

struct AppTileFaceInputs {
    Size offered;
    DockClipShape clipShape = DockClipShape::rounded;
    double transparencyCompensationInset = 0;
    // The face shows an override icon (the tile's own or the settings' for the app).
    bool hasOverride = false;
    std::optional<double> paddingFraction;
    bool isApplicationHidden = false;
};

struct AppTileFaceLayout {
    // Where the icon image is framed; `fills` keeps its aspect ratio by filling the frame
    // (circle clip), else by fitting into it.
    Rect imageRect;
    bool fills = false;
    double opacity = 1;
    // The circle the icon is clipped to, with the glass behind it (circle clip only).
    std::optional<Rect> circleRect;
};

// The padding fraction of a face: the tile's own when given, else the user's override
// entry's when the settings have an icon for the application.
std::optional<double> appTilePaddingFraction(std::optional<double> iconOverridePaddingFraction, bool settingsHaveIconURL,
    std::optional<double> userOverridePaddingFraction);

AppTileFaceLayout appTileFaceLayout(const AppTileFaceInputs& inputs);

// ---- Minimized-window face ----

struct MinimizedWindowFaceLayout {
    // The preview layer (w × 0.8h) and, inside it, the preview image's box (fitted) or
    // the fallback symbol's size.
    Rect previewLayerRect;
    Rect previewImageRect;
    double previewCornerRadius = 0;
    double symbolSize = 0;
    // The fallback symbol, a window frame (symbolSize wide, 0.78 as tall, centred in the
    // preview layer) with a filled inset.
    Rect symbolRect;
    double symbolCornerRadius = 0;
    double symbolBorderWidth = 0;
    double symbolInnerInset = 0;
    double symbolInnerCornerRadius = 0;
    // The application icon at the bottom-trailing corner, and its shadow plate's radius.
    Rect appIconRect;
    double appIconCornerRadius = 0;
    bool operator==(const MinimizedWindowFaceLayout&) const = default;
};

MinimizedWindowFaceLayout minimizedWindowFaceLayout(Size offered, double appIconPaddingFraction);

// ---- Badge ----

struct DockBadgeLayout {
    QString displayText;
    double height = 0;          // b; also the least width
    double fontSize = 0;        // 0.62 b
    double horizontalPadding = 0;
    // The badge's top-trailing corner, in the space offered (already moved by the offset).
    Point topTrailing;
    double shadowRadius = 0;
    double shadowOffsetY = 0;
};

// Up to four characters: longer texts show "999+" when they read as a number above 999,
// else their first four characters.
QString dockBadgeDisplayText(const QString& text);
DockBadgeLayout dockBadgeLayout(const QString& text, Size offered);

// ---- Divider face ----

enum class DividerSegment { left, center, right };

// Where a divider stands along the tile canvas (both in the window's coordinates).
DividerSegment dividerSegment(const Rect& dividerFrame, const Rect& canvasFrame, bool vertical);

struct DividerFaceInputs {
    Size frame;
    bool vertical = false;
    double effectiveTileSize = 48;
    double contentScale = 1;
    double paddingFraction = 0.25;
    double offset = 0;
    double imageScale = 1;
    bool mirrored = false;
    bool operator==(const DividerFaceInputs&) const = default;
};

struct DividerFaceLayout {
    double crossAxisPadding = 0;
    // The line, already moved by the offset.
    Rect lineRect;
    // The image's box before its rotation (fitted into it keeping its aspect ratio), its
    // centre, rotation in degrees and horizontal and vertical scale.
    Rect imageBox;
    double imageRotation = 0;
    double imageScaleX = 1;
    double imageScaleY = 1;
    // The drawing's move (the hit area stays on the frame).
    Point offset;
    bool operator==(const DividerFaceLayout&) const = default;
};

DividerFaceLayout dividerFaceLayout(const DividerFaceInputs& inputs);

} // namespace palvo
