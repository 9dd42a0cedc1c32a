// The simulated desktop's windows (opening, moving, minimizing, focus, stacking) and the
// Spaces they are on.

#include "platform/sim/SimDesktop.h"

#include "platform/sim/SimDesktopHelpers.h"

#include <algorithm>

namespace palvo {

using sim_desktop::eraseValue;

// --- Windows -----------------------------------------------------------------------

std::uint32_t SimDesktop::addWindow(std::int32_t pid, const SimWindowSetup& setup)
{
    SimWindow window;
    window.number = nextWindowNumber_++;
    window.pid = pid;
    window.elementToken = nextElementToken_++;
    window.setup = setup;
    // A setup without a space puts the window on the active space. An explicit 0 is kept, and
    // isOnScreen treats 0 as every space.
    window.space = setup.space.value_or(activeSpace_);
    windows_[window.number] = window;
    // The token index must stay in step with windows_, because windowForElement finds a window
    // through it. The stacking order is not touched here; openWindow places the number in zOrder_
    // afterwards.
    windowByElementToken_.insert(window.elementToken, window.number);
    invalidatePidIndex();
    return window.number;
}

std::uint32_t SimDesktop::openWindow(std::int32_t pid, const SimWindowSetup& setup)
{
    // The check comes before addWindow, so a pid without a process uses up no window number or
    // element token.
    if (!process(pid))
        return 0;
    const auto number = addWindow(pid, setup);
    // The start of zOrder_ is the front. A window that opens minimized goes behind all others and
    // takes no focus.
    if (setup.minimized)
        zOrder_.push_back(number);
    else
        zOrder_.insert(zOrder_.begin(), number);
    // addWindow has already dropped the index, but the stacking order changed after that, so it is
    // dropped again.
    invalidatePidIndex();
    auto& created = windows_.at(number);
    // Observers are told of the new element before makeFocused posts focus changes that refer to
    // it.
    postAccessibility(pid, AXElement(pid, created.elementToken), ax::kWindowCreated);
    if (!setup.minimized && setup.accessible)
        makeFocused(created, true);
    return number;
}

void SimDesktop::passFocusOn(std::int32_t pid, std::uint32_t leaving)
{
    auto* owner = mutableProcess(pid);
    // Focus moves on when the leaving window held it. Closing or minimizing a background window
    // ends here and changes nothing.
    if (!owner || owner->focusedWindow != leaving)
        return;
    // Cleared before the search, so a process with no usable window left ends up with no focused
    // window.
    owner->focusedWindow.reset();
    // Callers must have erased or minimized the leaving window already, or it could be picked
    // again. The index must be fresh too: at() throws for a number that is no longer in windows_.
    for (auto candidate : windowsOf(pid)) {
        auto& next = windows_.at(candidate);
        if (!next.setup.minimized && next.setup.accessible) {
            makeFocused(next, true);
            return;
        }
    }
}

bool SimDesktop::closeWindow(std::uint32_t number)
{
    auto* target = mutableWindow(number);
    if (!target)
        return false;
    // The pid and the element are copied out because target dangles once the window is erased, and
    // the notifications still need both.
    const auto pid = target->pid;
    const AXElement element(pid, target->elementToken);
    windowByElementToken_.remove(target->elementToken);
    windows_.erase(number);
    eraseValue(zOrder_, number);
    // This has to happen before passFocusOn, which walks windowsOf and must not meet the closed
    // number.
    invalidatePidIndex();
    postAccessibility(pid, element, ax::kUIElementDestroyed);
    passFocusOn(pid, number);
    return true;
}

bool SimDesktop::setWindowFrame(std::uint32_t number, const Rect& frame)
{
    auto* target = mutableWindow(number);
    if (!target)
        return false;
    // The old frame is copied before it is overwritten, so origin and size can be compared
    // separately. Going from origin (0, 0) to (50, 0) at an unchanged 800 by 600 posts
    // kWindowMoved alone; setting an equal frame posts nothing and still returns true.
    const Rect old = target->setup.frame;
    target->setup.frame = frame;
    const AXElement element(target->pid, target->elementToken);
    if (old.origin != frame.origin)
        postAccessibility(target->pid, element, ax::kWindowMoved);
    if (old.size != frame.size)
        postAccessibility(target->pid, element, ax::kWindowResized);
    return true;
}

bool SimDesktop::moveWindow(std::uint32_t number, const Point& origin)
{
    const auto* target = window(number);
    // The size is carried over, so this can post a move but no resize.
    return target && setWindowFrame(number, Rect(origin, target->setup.frame.size));
}

bool SimDesktop::resizeWindow(std::uint32_t number, const Size& size)
{
    const auto* target = window(number);
    return target && setWindowFrame(number, Rect(target->setup.frame.origin, size));
}

bool SimDesktop::minimizeWindow(std::uint32_t number)
{
    auto* target = mutableWindow(number);
    if (!target || target->setup.minimized)
        return false;
    // The flag is set before passFocusOn runs, which skips minimized windows and so cannot hand
    // focus back to this one.
    target->setup.minimized = true;
    sendToBack(number);
    const auto pid = target->pid;
    postAccessibility(pid, AXElement(pid, target->elementToken), ax::kWindowMiniaturized);
    passFocusOn(pid, number);
    return true;
}

bool SimDesktop::deminiaturizeWindow(std::uint32_t number)
{
    auto* target = mutableWindow(number);
    // A window that is not minimized gives false, with no change to stacking or focus.
    if (!target || !target->setup.minimized)
        return false;
    target->setup.minimized = false;
    bringToFront(number);
    postAccessibility(target->pid, AXElement(target->pid, target->elementToken), ax::kWindowDeminiaturized);
    makeFocused(*target, true);
    return true;
}

bool SimDesktop::raiseWindow(std::uint32_t number)
{
    auto* target = mutableWindow(number);
    if (!target)
        return false;
    // Raising neither restores a minimized window nor shows a hidden process; focusWindow does
    // both before it calls this.
    bringToFront(number);
    makeFocused(*target, true);
    return true;
}

bool SimDesktop::focusWindow(std::uint32_t number)
{
    auto* target = mutableWindow(number);
    if (!target)
        return false;
    const auto pid = target->pid;
    // Restoring already focuses the window. If it still has focus when raiseWindow runs,
    // makeFocused returns early and the focus notifications are not posted twice.
    if (target->setup.minimized)
        deminiaturizeWindow(number);
    if (const auto* owner = process(pid); owner && owner->hidden)
        unhide(pid);
    raiseWindow(number);
    // Activation comes last, when the window is restored, in front and the focused one of its
    // process.
    activateProcess(pid, true, true);
    return true;
}

bool SimDesktop::setWindowTitle(std::uint32_t number, std::optional<QString> title)
{
    auto* target = mutableWindow(number);
    if (!target)
        return false;
    target->setup.title = std::move(title);
    postAccessibility(target->pid, AXElement(target->pid, target->elementToken), ax::kTitleChanged);
    return true;
}

bool SimDesktop::zoomWindow(std::uint32_t number)
{
    auto* target = mutableWindow(number);
    if (!target)
        return false;
    // Zooming toggles. A window at 400 by 300 stores that frame and takes the visible frame of its
    // screen; the next call puts 400 by 300 back and clears the stored frame, so the call after
    // that zooms again.
    if (target->frameBeforeZoom) {
        const Rect previous = *target->frameBeforeZoom;
        target->frameBeforeZoom.reset();
        return setWindowFrame(number, previous);
    }
    target->frameBeforeZoom = target->setup.frame;
    return setWindowFrame(number, visibleFrameInAccessibilitySpace(*target));
}

bool SimDesktop::recreateWindowElement(std::uint32_t number)
{
    auto* target = mutableWindow(number);
    if (!target)
        return false;
    // The old element is built before the token changes, since the destroyed notification must
    // carry the old token.
    const AXElement old(target->pid, target->elementToken);
    windowByElementToken_.remove(target->elementToken);
    // The window number stays the same, so zOrder_ and the focused window need no update, while
    // elements obtained earlier stop resolving in windowForElement.
    target->elementToken = nextElementToken_++;
    windowByElementToken_.insert(target->elementToken, number);
    postAccessibility(target->pid, old, ax::kUIElementDestroyed);
    postAccessibility(target->pid, AXElement(target->pid, target->elementToken), ax::kWindowCreated);
    return true;
}

const SimWindow* SimDesktop::window(std::uint32_t number) const
{
    auto it = windows_.find(number);
    return it == windows_.end() ? nullptr : &it->second;
}

SimWindow* SimDesktop::mutableWindow(std::uint32_t number)
{
    auto it = windows_.find(number);
    return it == windows_.end() ? nullptr : &it->second;
}

std::optional<std::uint32_t> SimDesktop::windowTitled(const QString& title) const
{
    // The search runs from front to back, so the frontmost window wins when titles repeat. A
    // window whose title is unset matches no string, not even an empty one.
    for (auto number : zOrder_)
        if (windows_.at(number).setup.title == title)
            return number;
    return std::nullopt;
}

QList<std::uint32_t> SimDesktop::windowsOf(std::int32_t pid) const
{
    // A pid that is not in the index yields an empty list.
    return pidIndex().windows.value(pid);
}

AXElement SimDesktop::elementOf(std::uint32_t windowNumber) const
{
    if (const auto* w = window(windowNumber))
        return AXElement(w->pid, w->elementToken);
    return {};
}

std::optional<std::uint32_t> SimDesktop::windowNumberOf(const AXElement& element) const
{
    if (const auto* w = windowForElement(element))
        return w->number;
    return std::nullopt;
}

const SimWindow* SimDesktop::windowForElement(const AXElement& element) const
{
    auto it = windowByElementToken_.find(element.token());
    if (it == windowByElementToken_.end())
        return nullptr;
    const auto* w = window(*it);
    // The token alone is not enough: an element that pairs a known token with another pid finds
    // nothing.
    return w && w->pid == element.processIdentifier() ? w : nullptr;
}

SimWindow* SimDesktop::windowForElement(const AXElement& element)
{
    // as_const selects the const overload; without it this function would call itself forever.
    // Casting const away is allowed because this object is not const here.
    return const_cast<SimWindow*>(std::as_const(*this).windowForElement(element));
}

void SimDesktop::bringToFront(std::uint32_t number)
{
    // The number is removed first so that it stays in the list once. Bringing 9 to the front of 7,
    // 5, 9 gives 9, 7, 5.
    eraseValue(zOrder_, number);
    zOrder_.insert(zOrder_.begin(), number);
    invalidatePidIndex();
}

void SimDesktop::sendToBack(std::uint32_t number)
{
    eraseValue(zOrder_, number);
    zOrder_.push_back(number);
    invalidatePidIndex();
}

void SimDesktop::makeFocused(SimWindow& target, bool notify)
{
    auto* owner = mutableProcess(target.pid);
    // A window that already has focus posts nothing, so callers may repeat the call freely.
    if (!owner || owner->focusedWindow == target.number)
        return;
    owner->focusedWindow = target.number;
    if (!notify)
        return;
    const AXElement element(target.pid, target.elementToken);
    postAccessibility(target.pid, element, ax::kMainWindowChanged);
    postAccessibility(target.pid, element, ax::kFocusedWindowChanged);
}

bool SimDesktop::isOnScreen(const SimWindow& w) const
{
    const auto* owner = process(w.pid);
    if (!owner || owner->hidden || w.setup.minimized)
        return false;
    // Space 0 is visible whichever space is active.
    return w.space == 0 || w.space == activeSpace_;
}

Rect SimDesktop::visibleFrameInAccessibilitySpace(const SimWindow& w) const
{
    // With no screens the window's own frame comes back, so a zoom leaves it where it is.
    if (screens_.isEmpty())
        return w.setup.frame;
    // Both flips use the first screen's height, also for windows on other screens, so the way into
    // screen space and the way back match.
    const double firstHeight = screens_.first().frame.height();
    const Rect inScreenSpace = w.setup.frame.flipped(firstHeight);
    // The first screen is the fallback for a window that overlaps none.
    const Screen* best = &screens_.first();
    double bestArea = 0;
    for (const auto& screen : screens_) {
        const Rect overlap = screen.frame.intersection(inScreenSpace);
        const double area = overlap.isNull() ? 0 : overlap.width() * overlap.height();
        // The largest overlap wins: 300 by 600 on one screen loses to 500 by 600 on the next. On a
        // tie the earlier screen stays.
        if (area > bestArea) {
            bestArea = area;
            best = &screen;
        }
    }
    return best->visibleFrame.flipped(firstHeight);
}

// --- Spaces ------------------------------------------------------------------------

std::uint64_t SimDesktop::addSpace()
{
    // Ids start at 1, which keeps 0 free to mean every space. With 1, 2 and 5 present the next id
    // is 6.
    const std::uint64_t id = spaces_.isEmpty() ? 1 : *std::max_element(spaces_.begin(), spaces_.end()) + 1;
    spaces_.append(id);
    return id;
}

bool SimDesktop::switchToSpace(std::uint64_t space)
{
    if (!spaces_.contains(space) || space == activeSpace_)
        return false;
    // The active space changes before the notification goes out, so isOnScreen already answers for
    // the new space.
    activeSpace_ = space;
    postWorkspace(WorkspaceNotification::activeSpaceDidChange, std::nullopt);
    return true;
}

bool SimDesktop::moveWindowToSpace(std::uint32_t number, std::uint64_t space)
{
    auto* target = mutableWindow(number);
    // 0 is accepted although it is not listed in spaces_.
    if (!target || (!spaces_.contains(space) && space != 0))
        return false;
    target->space = space;
    return true;
}

} // namespace palvo
