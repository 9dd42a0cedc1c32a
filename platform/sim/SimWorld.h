#pragma once

#include "foundation/Geometry.h"
#include "platform/Workspace.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

// What the simulated desktop's world is made of: the applications a test installs, the
// windows they open, and the processes and windows that run.
namespace palvo {

// How an application's icon looks on the simulated desktop: an image file (a path or a
// ":/" resource), or else a rounded tile of `color` with a simple `glyph` drawn on it
// ("circle", "square", "triangle", "diamond", "ring", "bars", "grid", "wave", "star").
struct SimIcon {
    QColor color = QColor(0x5a, 0x8d, 0xee);
    QString glyph = QStringLiteral("circle");
    QString path;
};

// One window of a simulated application. Frames are in the Accessibility space (origin
// at the top left of the first screen, y downwards). The setters chain:
//   SimWindowSetup::titled("Inbox", {0, 25, 1440, 875}).setMinimized().withoutDirectNumber()
struct SimWindowSetup {
    std::optional<QString> title;
    Rect frame { 120, 80, 900, 640 };
    bool minimized = false;
    QString role = QStringLiteral("AXWindow");
    std::optional<QString> subrole = QStringLiteral("AXStandardWindow");
    bool closeButton = true;
    bool zoomButton = true;
    bool closeAction = false;    // the window answers "AXClose" itself
    bool positionSettable = true;
    bool sizeSettable = true;
    bool raisable = true;
    bool directNumber = true;    // the direct window-number call works for it
    bool frameReadable = true;   // "AXPosition" and "AXSize" can be read
    bool axWindowNumber = true;  // "AXWindowNumber" is given
    bool listedTwice = false;    // "AXWindows" lists its element twice
    bool accessible = true;      // listed in "AXWindows" at all
    std::optional<QString> windowServerName; // the window server's name when it differs from the title
    std::optional<Rect> windowServerBounds;  // the window server's bounds when they differ from the frame
    std::optional<std::uint64_t> space;      // the Space it is on (the active one when absent)
    int layer = 0;

    static SimWindowSetup titled(const QString& title, const Rect& frame = { 120, 80, 900, 640 })
    {
        SimWindowSetup setup;
        setup.title = title;
        setup.frame = frame;
        return setup;
    }
    static SimWindowSetup untitled(const Rect& frame = { 120, 80, 900, 640 })
    {
        SimWindowSetup setup;
        setup.frame = frame;
        return setup;
    }
    SimWindowSetup& setMinimized(bool value = true) { minimized = value; return *this; }
    SimWindowSetup& withRole(const QString& value) { role = value; return *this; }
    SimWindowSetup& withSubrole(std::optional<QString> value) { subrole = std::move(value); return *this; }
    SimWindowSetup& withoutCloseButton() { closeButton = false; return *this; }
    SimWindowSetup& withoutZoomButton() { zoomButton = false; return *this; }
    SimWindowSetup& withCloseAction() { closeAction = true; return *this; }
    SimWindowSetup& refusingPosition() { positionSettable = false; return *this; }
    SimWindowSetup& refusingSize() { sizeSettable = false; return *this; }
    SimWindowSetup& refusingRaise() { raisable = false; return *this; }
    SimWindowSetup& withoutDirectNumber() { directNumber = false; return *this; }
    SimWindowSetup& withUnreadableFrame() { frameReadable = false; return *this; }
    SimWindowSetup& withoutAXWindowNumber() { axWindowNumber = false; return *this; }
    SimWindowSetup& listedTwiceInAX() { listedTwice = true; return *this; }
    SimWindowSetup& notAccessible() { accessible = false; return *this; }
    SimWindowSetup& withWindowServerName(const QString& name) { windowServerName = name; return *this; }
    SimWindowSetup& withWindowServerBounds(const Rect& bounds) { windowServerBounds = bounds; return *this; }
    SimWindowSetup& onSpace(std::uint64_t value) { space = value; return *this; }
    SimWindowSetup& onLayer(int value) { layer = value; return *this; }
};

// An installed application of the simulated desktop.
struct SimAppSetup {
    std::optional<QString> bundleIdentifier;
    std::optional<QString> name;        // the localized name (absent: the system gives none)
    std::optional<QUrl> bundleURL;      // default: /Applications/<name>.app
    SimIcon icon;
    ActivationPolicy policy = ActivationPolicy::regular;
    QList<SimWindowSetup> launchWindows; // the windows a launch opens
    bool reopenOpensWindow = true;      // opening it again while it has no window opens the first launch window
    bool refusesTerminate = false;      // an ordinary quit request is refused (a force quit is not)
    bool opensDocuments = true;         // opening files with it succeeds
    bool observerFails = false;         // Accessibility observers cannot be created for it
};

// A running process of the simulated desktop.
struct SimProcess {
    std::int32_t pid = 0;
    SimAppSetup app;
    std::optional<QDateTime> launchDate;
    bool hidden = false;
    bool unresponsive = false; // every Accessibility call to it fails
    std::optional<std::uint32_t> focusedWindow;
};

// A window of the simulated desktop. `setup` holds its current state.
struct SimWindow {
    std::uint32_t number = 0;
    std::int32_t pid = 0;
    std::uint64_t elementToken = 0;
    SimWindowSetup setup;
    std::uint64_t space = 1;
    std::optional<Rect> frameBeforeZoom;
};

} // namespace palvo
