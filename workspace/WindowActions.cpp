// Acting on one window of another application: focus (through the window server's
// private calls, or the Accessibility raise and the workspace's activation), minimize,
// close, zoom and moving it.
#include "workspace/WindowRegistry.h"

#include "app/services/PermissionsService.h"
#include "foundation/Localization.h"
#include "foundation/RunLoop.h"
#include "platform/Platform.h"
#include "workspace/WindowServerEventRecord.h"

namespace palvo {

const QString WindowRegistry::kSkyLightPath = QStringLiteral("/System/Library/PrivateFrameworks/SkyLight.framework/SkyLight");

namespace {

// Makes the process frontmost and the window key (the window server's option value).
constexpr unsigned kFrontProcessOptions = 0x200;

// The private calls take the process serial number as one 64-bit value (high word first).
QVariant packed(const ProcessSerialNumber& psn)
{
    // The high word is widened before the shift, as a 32-bit value cannot be shifted by 32. High 1
    // and low 5 give 0x100000005.
    return QVariant::fromValue((static_cast<quint64>(psn.highLongOfPSN) << 32) | psn.lowLongOfPSN);
}

// Presses the window's button that `buttonAttribute` names; false when it has none.
bool pressButton(Accessibility& ax, const AXElement& window, const QString& buttonAttribute)
{
    auto value = ax.copyAttributeValue(window, buttonAttribute);
    auto button = value.ok() ? ax::asElement(value.value) : std::nullopt;
    return button && ax.performAction(*button, ax::kActionPress) == AXError::success;
}

} // namespace

// Without the Accessibility permission this shows the alert carrying `reason` and gives nothing,
// so the calling action ends with false. With it, the element comes from `liveElement`, which may
// still find none.
std::optional<AXElement> WindowRegistry::elementToActOn(const AppWindow& window, const QString& reason)
{
    auto& permissions = PermissionsService::shared();
    if (!permissions.isAccessibilityGranted()) {
        permissions.showPermissionRequiredAlert(Permission::accessibility, reason);
        return std::nullopt;
    }
    return liveElement(window);
}

std::optional<AXElement> WindowRegistry::liveElement(const AppWindow& window)
{
    // Reading the position serves as a probe: an element that still answers is used as it is,
    // without a refresh.
    if (Platform::get<Accessibility>().copyAttributeValue(window.element, ax::kPosition).ok())
        return window.element;
    // The stored element no longer answers, so the application's windows are read again and the
    // same window is looked up by its window-server number. A record without a number cannot be
    // recognised among the new ones.
    refreshWindows(window.processIdentifier);
    if (!window.cgWindowID)
        return std::nullopt;
    for (const auto& tracked : windows_.get())
        if (tracked.processIdentifier == window.processIdentifier && tracked.cgWindowID == window.cgWindowID)
            return tracked.element;
    return std::nullopt;
}

// Tries the window server's route first and falls back to raising the window and activating its
// application. The result also reports whether a minimized window could be restored.
bool WindowRegistry::focus(const AppWindow& window)
{
    const auto element = elementToActOn(window, localized("focus app windows"));
    if (!element)
        return false;
    auto& ax = Platform::get<Accessibility>();
    bool result = true;
    // A failed restore does not end the call: the window is still brought forward, and the failure
    // is reported at the end.
    if (window.isMinimized)
        result = ax.setAttributeValue(*element, ax::kMinimized, false) == AXError::success;

    auto& workspace = Platform::get<Workspace>();
    const std::int32_t pid = window.processIdentifier;
    if (window.cgWindowID && focusThroughWindowServer(pid, *window.cgWindowID, *element)) {
        // This route returns before the fallback's unhide, so a hidden application is shown here.
        if (auto application = workspace.runningApplication(pid); application && application->isHidden)
            workspace.unhide(pid);
        return result;
    }

    const bool raised = ax.performAction(*element, ax::kActionRaise) == AXError::success;
    if (workspace.runningApplication(pid)) {
        // The posted block can run after this registry is gone. It holds only a weak reference to
        // `alive_` and does nothing once that has expired.
        std::weak_ptr<int> weak = alive_;
        postToMain([weak, pid] {
            if (!weak.lock())
                return;
            // The service is looked up again inside the block, so no reference from the outer call
            // is carried into the later run.
            auto& later = Platform::get<Workspace>();
            later.unhide(pid);
            later.activate(pid, activateNoOptions);
        });
    }
    // A failed raise makes the whole call false even though the activation was posted; otherwise
    // the outcome of the restore decides.
    return raised ? result : false;
}

// Every false return comes before the key-window events are posted, so the caller can go on with
// its fallback. Once the process is in front the answer is true, whatever the raise and
// main-window calls return.
bool WindowRegistry::focusThroughWindowServer(std::int32_t processIdentifier, std::uint32_t windowID, const AXElement& element)
{
    auto processes = Platform::find<ProcessManager>();
    const auto psn = processes ? processes->processForPID(processIdentifier) : std::nullopt;
    if (!psn)
        return false;
    loadWindowServerBridge();
    if (!bridge_.setFrontProcessWithOptions)
        return false;
    // Zero means success here; any other value hands the work back to the caller's fallback.
    if (bridge_.setFrontProcessWithOptions({ packed(*psn), windowID, kFrontProcessOptions }) != 0)
        return false;
    postMakeKeyWindowEvents(*psn, windowID);
    auto& ax = Platform::get<Accessibility>();
    ax.performAction(element, ax::kActionRaise);
    ax.setAttributeValue(element, ax::kMainWindow, true);
    return true;
}

void WindowRegistry::loadWindowServerBridge()
{
    // An open library is kept, so later calls return here at once and the symbols are looked up
    // only once.
    if (bridge_.library)
        return;
    auto libraries = Platform::find<NativeLibraries>();
    if (!libraries)
        return;
    bridge_.library = libraries->open(kSkyLightPath);
    if (!bridge_.library)
        return; // tried again at the next use
    // Either symbol may be absent on its own, which is why each user checks the one it needs
    // before calling it.
    bridge_.setFrontProcessWithOptions = bridge_.library->symbol(QStringLiteral("_SLPSSetFrontProcessWithOptions"));
    bridge_.postEventRecordTo = bridge_.library->symbol(QStringLiteral("SLPSPostEventRecordTo"));
}

void WindowRegistry::postMakeKeyWindowEvents(const ProcessSerialNumber& psn, std::uint32_t windowID)
{
    loadWindowServerBridge();
    // Two records go out for the same window, phase 1 and then phase 2. Without the symbol nothing
    // is sent, and the caller is not told.
    for (std::uint8_t phase : { std::uint8_t(1), std::uint8_t(2) }) {
        if (bridge_.postEventRecordTo)
            bridge_.postEventRecordTo({ packed(psn), makeKeyWindowEventRecord(windowID, phase) });
    }
}

bool WindowRegistry::minimize(const AppWindow& window)
{
    const auto element = elementToActOn(window, localized("minimize app windows"));
    if (!element)
        return false;
    return Platform::get<Accessibility>().setAttributeValue(*element, ax::kMinimized, true) == AXError::success;
}

bool WindowRegistry::close(const AppWindow& window)
{
    const auto element = elementToActOn(window, localized("close app windows"));
    if (!element)
        return false;
    auto& ax = Platform::get<Accessibility>();
    // The button is pressed only when the close action fails, since `||` stops at the first
    // success.
    return ax.performAction(*element, ax::kActionClose) == AXError::success || pressButton(ax, *element, ax::kCloseButton);
}

bool WindowRegistry::zoom(const AppWindow& window)
{
    const auto element = elementToActOn(window, localized("zoom app windows"));
    if (!element)
        return false;
    return pressButton(Platform::get<Accessibility>(), *element, ax::kZoomButton);
}

bool WindowRegistry::setFrame(const AppWindow& window, const Rect& frame)
{
    // Unlike the other actions, this one fails silently without the permission: it checks the
    // permission itself and calls `liveElement` directly, so no alert appears.
    if (!PermissionsService::shared().isAccessibilityGranted())
        return false;
    auto element = liveElement(window);
    if (!element)
        return false;
    auto& ax = Platform::get<Accessibility>();
    // Position and size are both attempted before the results are joined. A refused move therefore
    // does not prevent the resize, and false can mean that only one of them took effect.
    const bool positioned = ax.setAttributeValue(*element, ax::kPosition, frame.origin) == AXError::success;
    const bool sized = ax.setAttributeValue(*element, ax::kSize, frame.size) == AXError::success;
    return positioned && sized;
}

} // namespace palvo
