#pragma once

#include "foundation/Cancellable.h"
#include "foundation/Published.h"
#include "foundation/Shared.h"
#include "platform/Accessibility.h"
#include "platform/NativeLibraries.h"
#include "platform/WindowServer.h"
#include "platform/PrivacyPermissions.h"
#include "platform/Workspace.h"
#include "workspace/AppWindow.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace palvo {

// The process-wide, always current list of the windows of other applications as the
// Accessibility interface sees them. It follows every observable application with an
// Accessibility observer and a few workspace notifications while Accessibility is
// granted, keeps the most recently focused windows at the front, tells the preview
// cache which previews went stale, and carries out the actions on one window.
//
// Order of the list: the first complete reading lists the applications in the
// workspace's order and each application's windows in its own order; afterwards a
// window keeps its place while it exists, new windows are appended, and a window that
// becomes focused or main moves to the front.
class WindowRegistry {
    PALVO_SHARED_INSTANCE(WindowRegistry)

public:
    ~WindowRegistry();

    // Applications never observed.
    static const QSet<QString>& ignoredBundleIdentifiers();

    // The tracked windows; subscribers are told before each change.
    const Published<QList<AppWindow>>& windows() const { return windows_; }
    // The preview identifier of each window whose preview image went stale.
    Publisher<QString> previewInvalidations() const { return previewInvalidations_.publisher(); }

    // Queries, in list order.
    QList<AppWindow> windowsForBundleIdentifier(const QString& bundleIdentifier) const;
    QList<AppWindow> minimizedWindows() const;
    // Open windows worth a preview: not minimized, frame absent or at least 100 x 100,
    // with a window-server number whose bounds the window server reports at least
    // 100 x 100.
    QList<AppWindow> visibleWindows() const;
    // The windows the window switcher offers: the visible ones, and with the flag the
    // minimized ones that have a window-server number.
    QList<AppWindow> windowsIncludingMinimized(bool includingMinimized) const;

    // --- Window discovery (no state of the registry is used) -----------------------
    static QList<AppWindow> fetchWindows(const RunningApplication& application);
    static AppWindow makeAppWindow(const AXElement& element, const QString& bundleIdentifier, std::int32_t processIdentifier, const QString& displayName);
    static bool shouldIncludeWindow(const AppWindow& window, const AXElement& element);
    // The on-screen window of the process that matches the title (exact), the frame
    // (within 2 points in every component) or the title (containment), in that order.
    // Numbers in `excluded` are never returned, so one reading never gives a number to
    // two windows.
    static std::optional<std::uint32_t> matchWindowServerID(std::int32_t processIdentifier, const QString& title, const std::optional<Rect>& frame,
        const QSet<std::uint32_t>& excluded = {});
    static std::optional<Rect> windowServerBounds(std::uint32_t windowID);

    // --- List maintenance ------------------------------------------------------------
    void refreshAllWindows();
    void refreshWindows(std::int32_t processIdentifier);
    void replaceWindows(std::int32_t processIdentifier, const QList<AppWindow>& windows);
    void removeWindows(std::int32_t processIdentifier);
    void mergeWindows(const QList<AppWindow>& windows);
    void moveToFront(const AXElement& element, std::int32_t processIdentifier);
    void scheduleScreenCaptureReconciliation();
    void reconcileWithScreenCapture();

    // --- Window actions --------------------------------------------------------------
    // Focus, minimize, close and zoom need Accessibility: without it they show the
    // permission-required alert and return false. Setting the frame returns false
    // silently. Every action first finds a usable element (`liveElement`).
    bool focus(const AppWindow& window);
    bool minimize(const AppWindow& window);
    bool close(const AppWindow& window);
    bool zoom(const AppWindow& window);
    // `frame` is in the Accessibility space; true when both position and size were set.
    bool setFrame(const AppWindow& window, const Rect& frame);
    // The window's element while it still answers, else the element of the tracked
    // window of the same process with the same window-server number (after the process
    // was read again), else none.
    std::optional<AXElement> liveElement(const AppWindow& window);
    bool focusThroughWindowServer(std::int32_t processIdentifier, std::uint32_t windowID, const AXElement& element);
    void postMakeKeyWindowEvents(const ProcessSerialNumber& psn, std::uint32_t windowID);

    static const QString kSkyLightPath;

    // --- Observation -----------------------------------------------------------------
    bool observationsActive() const { return observationsActive_; }
    void startObservation();
    void stopObservation();
    void observe(const RunningApplication& application);
    void stopObserving(std::int32_t processIdentifier);
    bool isObservable(const RunningApplication& application) const;
    QList<std::int32_t> observedProcesses() const;
    std::optional<WindowID> lastFocusedWindowID(std::int32_t processIdentifier) const;
    bool hasPendingReconciliation() const { return reconciliationPending_; }

    void handleAccessibilityNotification(AXObserver& observer, const AXElement& element, const QString& notification);

private:
    WindowRegistry();

    void handleAccessibilityStatus(PermissionStatus status);
    void handleWorkspaceEvent(const WorkspaceEvent& event);
    void synchronizeFocusedWindow(std::int32_t processIdentifier);
    void updateFrame(const AXElement& element, std::int32_t processIdentifier);
    void updateTitle(const AXElement& element);
    int indexOf(const AXElement& element) const;
    void publish(QList<AppWindow> windows);
    QList<AppWindow> candidateList(std::int32_t processIdentifier, const QList<AppWindow>& windows) const;

    Published<QList<AppWindow>> windows_;
    PassthroughSubject<QString> previewInvalidations_;
    QHash<std::int32_t, WindowID> lastFocusedWindowIDByPID_;
    std::map<std::int32_t, std::shared_ptr<AXObserver>> applicationObservers_;
    std::vector<Cancellable> workspaceObservers_;
    Cancellable permissionsCancellable_;
    bool observationsActive_ = false;
    Cancellable screenCaptureReconciliationTask_;
    bool reconciliationPending_ = false;
    // Bumped when observation stops: a reconciliation still waiting for the capture
    // framework's answer then ends without touching the list.
    std::uint64_t observationEpoch_ = 0;
    // The window server's private calls, looked up once the library opens.
    struct WindowServerBridge {
        std::shared_ptr<NativeLibrary> library;
        NativeFunction setFrontProcessWithOptions;
        NativeFunction postEventRecordTo;
    };
    void loadWindowServerBridge();
    // The element an action works on: none without Accessibility (after the permission
    // alert that names `reason`), else the window's live element, if any.
    std::optional<AXElement> elementToActOn(const AppWindow& window, const QString& reason);
    WindowServerBridge bridge_;

    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace palvo
