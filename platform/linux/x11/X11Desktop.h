#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Geometry.h"
#include "platform/Accessibility.h"
#include "platform/Workspace.h"
#include "platform/linux/x11/DesktopEntries.h"
#include "platform/linux/x11/LauncherBadges.h"
#include "platform/linux/x11/X11Connection.h"
#include "platform/linux/x11/X11Monitors.h"

#include <xcb/xcb_ewmh.h>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace palvo {

// What Palvo knows of one top-level window the window manager manages, read from its
// properties. Frames are the client area in root coordinates (the Accessibility space:
// origin at the top left, y downwards).
struct X11Window {
    enum class Kind { normal, dialog, utility, dock, desktop, other };

    xcb_window_t id = 0;
    std::int32_t pid = 0; // 0: the window names no process
    QString instance;     // WM_CLASS, first part
    QString windowClass;  // WM_CLASS, second part
    QString title;
    QString machine;      // WM_CLIENT_MACHINE
    Rect frame;
    // The frame with the window manager's decorations (_NET_FRAME_EXTENTS): what the
    // user sees of the window, and what the window manager fits into the work area.
    Rect outerFrame;
    Kind kind = Kind::normal;
    bool iconic = false;        // the window manager shows it minimized
    bool markedHidden = false;  // minimized by Palvo's Hide, not by the user
    bool maximizedHorizontally = false;
    bool maximizedVertically = false;
    bool fullScreen = false;
    bool skipTaskbar = false;
    bool above = false;
    std::uint32_t desktop = 0xFFFFFFFFu; // all desktops
    // The space along the root's edges the window keeps free of others (panels, docks).
    std::optional<WindowStrut> strut;

    // A window an application shows as one of its own (not a panel, desktop, menu).
    bool isApplicationWindow() const { return kind == Kind::normal || kind == Kind::dialog || kind == Kind::utility; }
    // Minimized as the user sees it: windows Palvo hid count as hidden instead.
    bool isMinimized() const { return iconic && !markedHidden; }
    bool operator==(const X11Window&) const = default;
};

// One running application of this desktop: the client windows of one process.
struct X11Application {
    std::int32_t pid = 0;
    QString identifier;                // the desktop entry's id (the Finder's kept), or the window class
    std::optional<DesktopEntry> entry;
    QString name;
    QDateTime launchDate;
    bool hidden = false;
    bool active = false;
    ActivationPolicy policy = ActivationPolicy::regular;
    QList<xcb_window_t> windows;       // its application windows, front to back
    bool operator==(const X11Application&) const = default;
};

class X11Observer;

// The user's own X11 session as Palvo sees it: the window manager's client list and
// stacking order, each client's properties, the active window and the desktops, kept
// current from X events. Events only mark what changed; one refresh, posted on the main
// run loop, reads everything marked at once and posts the workspace's and the
// Accessibility interface's notifications, so a burst of changes costs one refresh and
// nothing runs at rest.
class X11Desktop : public std::enable_shared_from_this<X11Desktop> {
public:
    // True when the display's window manager announces EWMH (a valid supporting check window).
    static bool hasEwmhWindowManager(X11Connection& connection);
    // Reads the session and starts following it. Own process identifier and main bundle
    // identifier stand for Palvo's own windows.
    static std::shared_ptr<X11Desktop> create(std::shared_ptr<X11Connection> connection, std::shared_ptr<DesktopEntries> entries,
        std::optional<QString> mainBundleIdentifier);
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    // Installs the workspace, the desktop's pictures (of the user's icon theme),
    // Accessibility, window server, process manager, screen capture, native libraries
    // (none), screens, Spaces and permissions (all granted) of this desktop.
    void install();

    X11Connection& connection() const { return *connection_; }
    DesktopEntries& entries() const { return *entries_; }
    // What applications published as their launcher badges.
    LauncherBadges& badges() const { return *badges_; }
    std::int32_t ownPid() const { return ownPid_; }
    const std::optional<QString>& mainBundleIdentifier() const { return mainBundleIdentifier_; }
    const QString& hostName() const { return hostName_; }

    // --- The session as last read ---------------------------------------------------
    // Managed windows bottom to top (the stacking list).
    const QList<xcb_window_t>& stacking() const { return stacking_; }
    const X11Window* window(xcb_window_t id) const;
    xcb_window_t activeWindow() const { return activeWindow_; }
    std::uint32_t currentDesktop() const { return currentDesktop_; }
    std::uint32_t numberOfDesktops() const { return numberOfDesktops_; }
    // Running applications in the order they were first seen.
    const QList<X11Application>& applications() const { return applications_; }
    const X11Application* application(std::int32_t pid) const;
    RunningApplication runningApplication(const X11Application& application) const;
    // Whether the window shows on the current desktop.
    bool isOnScreen(const X11Window& window) const;

    // Reads the windows' properties in one round of requests (pipelined). Windows that
    // no longer exist are left out.
    QList<X11Window> readWindows(const QList<xcb_window_t>& ids) const;

    // How many refreshes ran (each reads what the events since the last one marked).
    int refreshCount() const { return refreshCount_; }
    // Reads the events the connection holds (a connection of its own; Qt reads its own).
    void processEvents();

    // --- Identifiers ------------------------------------------------------------------
    // The identifier Palvo uses for a desktop entry: the file manager (the default
    // handler of folders) is "com.apple.finder", every other entry its own id.
    QString identifierForEntry(const QString& entryId) const;
    // The desktop entry an identifier stands for (an entry's own id, or a fixed identifier
    // answered by the desktop's default application); none when this desktop has no such
    // application.
    std::optional<DesktopEntry> entryForIdentifier(const QString& identifier) const;

    // --- Requests to the window manager -------------------------------------------------
    void activateWindow(xcb_window_t id);
    void minimizeWindow(xcb_window_t id);
    // Shows a minimized window again (the window manager maps it).
    void restoreWindow(xcb_window_t id);
    void closeWindow(xcb_window_t id);
    // Moves and/or resizes the client area (root coordinates).
    void moveResizeWindow(xcb_window_t id, std::optional<Point> origin, std::optional<Size> size);
    void toggleMaximized(xcb_window_t id);
    void setMarkedHidden(xcb_window_t id, bool marked);
    void killClient(xcb_window_t id);
    void flush();
    // Whether the window manager keeps the space windows reserve (their struts) free.
    bool honoursStruts();
    // What the windows of other processes on the current desktop keep free (panels,
    // other docks), as last read.
    const QList<WindowStrut>& othersStruts() const { return othersStruts_; }
    // Runs `handler` after a refresh found other windows' struts changed.
    [[nodiscard]] Cancellable observeStruts(std::function<void()> handler);
    // A window's reserved space as the twelve values of _NET_WM_STRUT_PARTIAL (root
    // coordinates); none removes it.
    void setStrut(xcb_window_t id, const std::optional<std::array<std::uint32_t, 12>>& strut);
    // Starts an entry (with files or addresses). An entry that takes part in startup
    // notification gets an id the window manager was told of first; the error's text on failure.
    std::optional<QString> launch(const DesktopEntry& entry, const QList<QUrl>& urls);
    // The startup notification ids of launches, in order.
    const QList<QByteArray>& startupIds() const { return startupIds_; }

    // --- Notifications --------------------------------------------------------------------
    [[nodiscard]] Cancellable addWorkspaceObserver(WorkspaceNotification name, std::function<void(const WorkspaceEvent&)> handler);
    std::shared_ptr<AXObserver> createObserver(std::int32_t pid, AXObserverCallback callback);

private:
    X11Desktop(std::shared_ptr<X11Connection> connection, std::shared_ptr<DesktopEntries> entries, std::optional<QString> mainBundleIdentifier);
    void start();
    void handleEvent(const xcb_generic_event_t& event);
    bool isReadProperty(xcb_atom_t atom) const;
    void scheduleRefresh();
    void recheckMissingWindows();
    void refresh(bool notify);
    void readRoot(bool list, bool active, bool desktops);
    void followWindows(const QList<xcb_window_t>& ids);
    QList<X11Application> buildApplications() const;
    std::optional<DesktopEntry> entryForClass(const QString& instance, const QString& windowClass) const;
    // Builds the fixed identifiers' entries and forgets the class matches when the
    // entries were read again. With `entriesMutex_` held.
    void followEntries() const;
    QString identifierForEntryLocked(const QString& entryId) const;
    void postChanges(const QHash<xcb_window_t, X11Window>& before, const QList<X11Application>& appsBefore, xcb_window_t activeBefore,
        std::uint32_t desktopBefore);
    void postWorkspace(WorkspaceNotification name, std::optional<RunningApplication> application);
    void postAccessibility(std::int32_t pid, const AXElement& element, const QString& notification);
    void broadcastStartupMessage(const QByteArray& message);
    void sendRootMessage(xcb_window_t window, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1 = 0, std::uint32_t d2 = 0,
        std::uint32_t d3 = 0, std::uint32_t d4 = 0);

    std::shared_ptr<X11Connection> connection_;
    std::shared_ptr<DesktopEntries> entries_;
    std::unique_ptr<LauncherBadges> badges_ = std::make_unique<LauncherBadges>();
    std::optional<QString> mainBundleIdentifier_;
    std::int32_t ownPid_ = 0;
    QString hostName_;
    xcb_ewmh_connection_t ewmh_ {};
    bool ewmhReady_ = false;
    xcb_atom_t markAtom_ = 0;
    xcb_atom_t changeStateAtom_ = 0;
    xcb_atom_t utf8Atom_ = 0;
    std::optional<bool> honoursStruts_;

    QList<xcb_window_t> stacking_;
    QList<xcb_window_t> clients_;
    QHash<xcb_window_t, X11Window> windows_;
    QSet<xcb_window_t> followed_;
    xcb_window_t activeWindow_ = 0;
    std::uint32_t currentDesktop_ = 0;
    std::uint32_t numberOfDesktops_ = 1;
    QList<X11Application> applications_;
    mutable QHash<std::int32_t, QDateTime> firstSeen_; // launch dates, read once per process
    // The desktop entry ids of the fixed identifiers, and the entry of each window class seen.
    // Identifier lookups come from any thread.
    mutable std::mutex entriesMutex_;
    mutable QHash<QString, QString> fixedEntryIds_;
    mutable QHash<QString, std::optional<DesktopEntry>> entryByClass_;
    mutable int entriesGeneration_ = -1;

    // What the events since the last refresh marked.
    bool refreshScheduled_ = false;
    bool listDirty_ = false;
    bool activeDirty_ = false;
    bool desktopsDirty_ = false;
    QSet<xcb_window_t> dirtyWindows_;
    int refreshCount_ = 0;
    // Listed windows that could not be followed are tried again 0.25 s, 0.5 s, ... 8 s
    // later; after that only another refresh tries them.
    static constexpr int kMissingRechecks = 6;
    Cancellable missingRecheck_;
    int missingRechecks_ = 0;
    QList<QByteArray> startupIds_;
    xcb_window_t messageWindow_ = 0;

    struct WorkspaceObserver {
        WorkspaceNotification name;
        std::function<void(const WorkspaceEvent&)> handler;
        bool active = true;
    };
    std::vector<std::shared_ptr<WorkspaceObserver>> workspaceObservers_;
    std::vector<std::weak_ptr<X11Observer>> axObservers_;
    QList<WindowStrut> othersStruts_;
    std::vector<std::shared_ptr<std::function<void()>>> strutObservers_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace palvo
