#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Geometry.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace palvo {

// One display. Frames are in the screen space: origin at the bottom left of the first
// screen, y upwards. The visible frame leaves out the menu bar and the system Dock.
struct Screen {
    QString identifier;
    QString localizedName;
    Rect frame;
    Rect visibleFrame;
    double backingScaleFactor = 2.0;
    bool operator==(const Screen&) const = default;
};

// The displays in the system's order (the first holds the menu bar and defines the
// flip between the screen and the Accessibility spaces).
class Screens {
public:
    virtual ~Screens() = default;
    virtual QList<Screen> screens() const = 0;
    // The screen of the key window, or the first screen; none without screens.
    virtual std::optional<Screen> mainScreen() const = 0;
    // Runs `handler` on the main thread after the screens or their frames changed.
    [[nodiscard]] virtual Cancellable observeScreenParameters(std::function<void()> handler) = 0;
};

// The height of the installed platform's first screen, which flips between Qt's space
// and the screen space; 0 without screens.
double firstScreenHeight();

// Spaces (virtual desktops). A change of the active Space is a workspace notification.
class Spaces {
public:
    virtual ~Spaces() = default;
    virtual QList<std::uint64_t> spaceIdentifiers() const = 0;
    virtual std::uint64_t activeSpaceIdentifier() const = 0;
};

} // namespace palvo
