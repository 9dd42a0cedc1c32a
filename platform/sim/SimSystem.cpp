// The system side of the simulated desktop: what the Accessibility interface, the
// window server and the screen-capture framework see of the world.
#include "platform/sim/SimDesktop.h"

#include <QPainter>

#include <algorithm>

namespace palvo {

namespace {

// An element token holds its kind from bit 48 up and a window's token or Dock position below.
// makeToken(closeButton, 7) gives (1 << 48) | 7, from which kindOf reads 1 and baseOf reads 7.
constexpr int kKindShift = 48;
constexpr std::uint64_t kTokenMask = (std::uint64_t(1) << kKindShift) - 1;

// Plain has to be 0: a window's own token then needs no packing, and a token that is 0 as a whole
// is left to mean the application element.
enum class TokenKind : std::uint64_t { plain = 0, closeButton = 1, zoomButton = 2, minimizeButton = 3, dockList = 4, dockItem = 5 };

TokenKind kindOf(std::uint64_t token) { return static_cast<TokenKind>(token >> kKindShift); }
std::uint64_t baseOf(std::uint64_t token) { return token & kTokenMask; }
// The base is not masked, so it must stay below bit 48 or it would change the kind.
std::uint64_t makeToken(TokenKind kind, std::uint64_t base) { return (static_cast<std::uint64_t>(kind) << kKindShift) | base; }

AXAttributeResult value(AXValue v) { return { AXError::success, std::move(v) }; }
AXAttributeResult attributeFailure(AXError error) { return { error, {} }; }

} // namespace

// The gate shared by reads, writes and actions. Missing trust hides everything else, even that a
// process is gone, and a hung process answers nothing. Success vouches only for the process, which
// callers may then look up without a null check; whether the window or Dock item still exists is
// checked later.
AXError SimDesktop::checkElement(const AXElement& element) const
{
    if (!accessibilityTrusted())
        return AXError::apiDisabled;
    const auto* owner = process(element.processIdentifier());
    if (!owner)
        return AXError::invalidUIElement;
    if (owner->unresponsive)
        return AXError::cannotComplete;
    return AXError::success;
}

QList<AXElement> SimDesktop::axWindowsOf(std::int32_t pid) const
{
    QList<AXElement> elements;
    for (auto number : windowsOf(pid)) {
        const auto& w = windows_.at(number);
        // Space 0 marks a window that belongs to every space; windows on another space are left
        // out of the list.
        if (!w.setup.accessible || (w.space != 0 && w.space != activeSpace_))
            continue;
        const AXElement element(pid, w.elementToken);
        elements.append(element);
        // The same token is appended again, so callers get two equal elements for one window and
        // have to cope with the duplicate.
        if (w.setup.listedTwice)
            elements.append(element);
    }
    return elements;
}

// The token decides who answers: the application, the Dock's list, a Dock item, or a window and
// its buttons. The errors differ on purpose for callers: noValue means the attribute exists but
// holds nothing now, attributeUnsupported that this element has no such attribute, and
// invalidUIElement that the element itself is gone.
AXAttributeResult SimDesktop::axCopyAttribute(const AXElement& element, const QString& attribute) const
{
    if (auto error = checkElement(element); error != AXError::success)
        return attributeFailure(error);
    const auto pid = element.processIdentifier();
    const auto* owner = process(pid);
    const bool isDock = owner->app.bundleIdentifier == QStringLiteral("com.apple.dock");
    const auto kind = kindOf(element.token());

    if (element.token() == 0) { // the application element
        if (attribute == ax::kRole)
            return value(ax::kRoleApplication);
        if (attribute == ax::kTitle)
            return owner->app.name ? value(*owner->app.name) : attributeFailure(AXError::noValue);
        if (attribute == ax::kWindows)
            return value(axWindowsOf(pid));
        if (attribute == ax::kFocusedWindow) {
            if (!owner->focusedWindow)
                return attributeFailure(AXError::noValue);
            // Spaces are not considered here, so a focused window on another space is still
            // returned although the window list omits it.
            const auto* focused = window(*owner->focusedWindow);
            if (!focused || !focused->setup.accessible)
                return attributeFailure(AXError::noValue);
            return value(AXElement(pid, focused->elementToken));
        }
        if (attribute == ax::kChildren) {
            // The Dock shows a single list element as its child, and its items hang below that;
            // other applications repeat their windows.
            if (isDock)
                return value(QList<AXElement> { AXElement(pid, makeToken(TokenKind::dockList, 0)) });
            return value(axWindowsOf(pid));
        }
        if (attribute == QStringLiteral("AXHidden"))
            return value(owner->hidden);
        if (attribute == QStringLiteral("AXFrontmost"))
            return value(frontmost_ == pid);
        return attributeFailure(AXError::attributeUnsupported);
    }

    if (kind == TokenKind::dockList) {
        // A token can be paired with any process identifier, so the kind alone does not prove that
        // the owner is the Dock.
        if (!isDock)
            return attributeFailure(AXError::invalidUIElement);
        if (attribute == ax::kRole)
            return value(ax::kRoleList);
        if (attribute == ax::kChildren) {
            QList<AXElement> items;
            const auto all = dockItems();
            // An item's token is its position in dockItems() at this moment. Later calls look the
            // position up afresh, so the element refers to the same item only while the Dock's
            // order holds.
            for (int i = 0; i < all.size(); ++i)
                items.append(AXElement(pid, makeToken(TokenKind::dockItem, static_cast<std::uint64_t>(i))));
            return value(items);
        }
        return attributeFailure(AXError::attributeUnsupported);
    }
    if (kind == TokenKind::dockItem) {
        const auto all = dockItems();
        const auto index = static_cast<qsizetype>(baseOf(element.token()));
        // A position past the end means the Dock has shrunk since the element was read, so the
        // element counts as gone.
        if (!isDock || index >= all.size())
            return attributeFailure(AXError::invalidUIElement);
        const auto& item = all.at(index);
        if (attribute == ax::kRole)
            return value(ax::kRoleDockItem);
        if (attribute == ax::kSubrole)
            return value(item.subrole);
        if (attribute == ax::kTitle)
            return value(item.title);
        if (attribute == ax::kURL)
            return item.url ? value(*item.url) : attributeFailure(AXError::noValue);
        if (attribute == ax::kStatusLabel) {
            // An item without a badge key and one whose key has no badge both read as noValue,
            // never as an empty label.
            auto it = badges_.find(item.badgeKey);
            return (item.badgeKey.isEmpty() || it == badges_.end()) ? attributeFailure(AXError::noValue) : value(*it);
        }
        return attributeFailure(AXError::attributeUnsupported);
    }

    // Dropping the kind leads from a button to its window, so a button's element stops working
    // once the window is gone. A plain window token passes through unchanged.
    const auto* w = windowForElement(AXElement(pid, baseOf(element.token())));
    if (!w)
        return attributeFailure(AXError::invalidUIElement);
    if (kind == TokenKind::closeButton || kind == TokenKind::zoomButton || kind == TokenKind::minimizeButton) {
        if (attribute == ax::kRole)
            return value(ax::kRoleButton);
        if (attribute == ax::kSubrole)
            return value(kind == TokenKind::closeButton ? QStringLiteral("AXCloseButton")
                                                        : kind == TokenKind::zoomButton ? QStringLiteral("AXZoomButton")
                                                                                        : QStringLiteral("AXMinimizeButton"));
        return attributeFailure(AXError::attributeUnsupported);
    }

    const auto& setup = w->setup;
    if (attribute == ax::kRole)
        return value(setup.role);
    if (attribute == ax::kSubrole)
        return setup.subrole ? value(*setup.subrole) : attributeFailure(AXError::noValue);
    if (attribute == ax::kTitle)
        return setup.title ? value(*setup.title) : attributeFailure(AXError::noValue);
    if (attribute == ax::kMinimized)
        return value(setup.minimized);
    // The window number is an optional extra of the setup; without it, callers have to match the
    // element to a window server entry by other means.
    if (attribute == ax::kWindowNumber)
        return setup.axWindowNumber ? value(static_cast<std::int64_t>(w->number)) : attributeFailure(AXError::attributeUnsupported);
    // An unreadable frame fails with the same error as a hung process, though the window's other
    // attributes still answer.
    if (attribute == ax::kPosition)
        return setup.frameReadable ? value(setup.frame.origin) : attributeFailure(AXError::cannotComplete);
    if (attribute == ax::kSize)
        return setup.frameReadable ? value(setup.frame.size) : attributeFailure(AXError::cannotComplete);
    if (attribute == ax::kCloseButton)
        return setup.closeButton ? value(AXElement(pid, makeToken(TokenKind::closeButton, w->elementToken))) : attributeFailure(AXError::noValue);
    if (attribute == ax::kZoomButton)
        return setup.zoomButton ? value(AXElement(pid, makeToken(TokenKind::zoomButton, w->elementToken))) : attributeFailure(AXError::noValue);
    // Unlike the close and zoom buttons, this one is present on every window.
    if (attribute == ax::kMinimizeButton)
        return value(AXElement(pid, makeToken(TokenKind::minimizeButton, w->elementToken)));
    // Main holds for the focused window of each process, even in the background, while focused
    // also needs the process to be frontmost. With two applications open, both can have a main
    // window but only the front one a focused window.
    if (attribute == ax::kMain)
        return value(owner->focusedWindow == w->number);
    if (attribute == ax::kFocused)
        return value(owner->focusedWindow == w->number && frontmost_ == pid);
    return attributeFailure(AXError::attributeUnsupported);
}

// For a window, the value's type is checked first, then the request is logged, then the setup may
// refuse it. A refused move therefore shows up in the log, while a value of the wrong type leaves
// no trace.
AXError SimDesktop::axSetAttribute(const AXElement& element, const QString& attribute, const AXValue& newValue)
{
    if (auto error = checkElement(element); error != AXError::success)
        return error;
    const auto pid = element.processIdentifier();
    if (element.token() == 0) {
        if (attribute == QStringLiteral("AXFrontmost")) {
            // False or a value that isn't a boolean changes nothing and still succeeds, whereas
            // AXHidden below rejects a value it can't read.
            if (ax::asBoolean(newValue).value_or(false))
                activateProcess(pid, true, true);
            return AXError::success;
        }
        if (attribute == QStringLiteral("AXHidden")) {
            const auto flag = ax::asBoolean(newValue);
            if (!flag)
                return AXError::illegalArgument;
            *flag ? hide(pid) : unhide(pid);
            return AXError::success;
        }
        return AXError::attributeUnsupported;
    }
    // Buttons and Dock elements have nothing to set, so from here on the token is a window's own
    // and can be looked up without unpacking.
    if (kindOf(element.token()) != TokenKind::plain)
        return AXError::attributeUnsupported;
    auto* w = windowForElement(element);
    if (!w)
        return AXError::invalidUIElement;
    const auto number = w->number;
    const QString name = describeWindow(number);
    if (attribute == ax::kPosition) {
        const auto point = ax::asPoint(newValue);
        if (!point)
            return AXError::illegalArgument;
        request(QStringLiteral("setPosition %1 %2,%3").arg(name).arg(point->x).arg(point->y));
        // Logged already at this point, so a test can tell a refused attempt from one never made.
        if (!w->setup.positionSettable)
            return AXError::cannotComplete;
        moveWindow(number, *point);
        return AXError::success;
    }
    if (attribute == ax::kSize) {
        const auto size = ax::asSize(newValue);
        if (!size)
            return AXError::illegalArgument;
        request(QStringLiteral("setSize %1 %2x%3").arg(name).arg(size->width).arg(size->height));
        if (!w->setup.sizeSettable)
            return AXError::cannotComplete;
        resizeWindow(number, *size);
        return AXError::success;
    }
    if (attribute == ax::kMinimized) {
        const auto flag = ax::asBoolean(newValue);
        if (!flag)
            return AXError::illegalArgument;
        request(QStringLiteral("setMinimized %1 %2").arg(name, *flag ? QStringLiteral("true") : QStringLiteral("false")));
        if (*flag)
            minimizeWindow(number);
        else
            deminiaturizeWindow(number);
        return AXError::success;
    }
    // The three attributes act alike and focus this window. Writing false succeeds without effect:
    // focus moves by choosing another window, not by clearing this one.
    if (attribute == ax::kMain || attribute == ax::kMainWindow || attribute == ax::kFocused) {
        if (!ax::asBoolean(newValue).value_or(false))
            return AXError::success;
        request(QStringLiteral("setMain %1").arg(name));
        makeFocused(*w, true);
        return AXError::success;
    }
    return AXError::attributeUnsupported;
}

// The application and the Dock's list support no action, Dock items and title bar buttons only a
// press, and windows a raise or a close.
AXError SimDesktop::axPerformAction(const AXElement& element, const QString& action)
{
    if (auto error = checkElement(element); error != AXError::success)
        return error;
    const auto pid = element.processIdentifier();
    const auto kind = kindOf(element.token());
    if (element.token() == 0)
        return AXError::actionUnsupported;
    if (kind == TokenKind::dockItem) {
        if (action != ax::kActionPress)
            return AXError::actionUnsupported;
        const auto all = dockItems();
        const auto index = static_cast<qsizetype>(baseOf(element.token()));
        if (index >= all.size())
            return AXError::invalidUIElement;
        const auto& item = all.at(index);
        // A press works through the item's URL: it has to lead to an installed application with a
        // bundle identifier, otherwise the press cannot complete. A running application is
        // activated, any other launched.
        if (!item.url)
            return AXError::cannotComplete;
        auto app = installedByURL(*item.url);
        if (!app || !app->bundleIdentifier)
            return AXError::cannotComplete;
        if (auto running = pidOf(*app->bundleIdentifier))
            activateProcess(*running, true, true);
        else
            launch(*app->bundleIdentifier, true);
        return AXError::success;
    }
    if (kind == TokenKind::dockList)
        return AXError::actionUnsupported;
    auto* w = windowForElement(AXElement(pid, baseOf(element.token())));
    if (!w)
        return AXError::invalidUIElement;
    // Copied out before anything changes: closing or reordering goes by number, and w is not read
    // again after that.
    const auto number = w->number;
    const QString name = describeWindow(number);
    switch (kind) {
    case TokenKind::closeButton:
        // Tested before the request is logged, so a wrong action on a button leaves no entry.
        // Raise and close below log first and then ask the setup.
        if (action != ax::kActionPress)
            return AXError::actionUnsupported;
        request(QStringLiteral("press close button %1").arg(name));
        closeWindow(number);
        return AXError::success;
    case TokenKind::zoomButton:
        if (action != ax::kActionPress)
            return AXError::actionUnsupported;
        request(QStringLiteral("press zoom button %1").arg(name));
        zoomWindow(number);
        return AXError::success;
    case TokenKind::minimizeButton:
        if (action != ax::kActionPress)
            return AXError::actionUnsupported;
        request(QStringLiteral("press minimize button %1").arg(name));
        minimizeWindow(number);
        return AXError::success;
    // Dock kinds have returned earlier, so what arrives here is the window itself, whose own
    // actions follow.
    default:
        break;
    }
    if (action == ax::kActionRaise) {
        request(QStringLiteral("raise %1").arg(name));
        if (!w->setup.raisable)
            return AXError::actionUnsupported;
        raiseWindow(number);
        return AXError::success;
    }
    if (action == ax::kActionClose) {
        request(QStringLiteral("close %1").arg(name));
        // This flag governs only the close action; a press on the close button goes ahead without
        // it.
        if (!w->setup.closeAction)
            return AXError::actionUnsupported;
        closeWindow(number);
        return AXError::success;
    }
    return AXError::actionUnsupported;
}

// --- Window server -----------------------------------------------------------------

WindowInfo SimDesktop::windowInfo(const SimWindow& w) const
{
    WindowInfo info;
    info.ownerPID = w.pid;
    // A window whose process is gone is still described, just without an owner name.
    if (const auto* owner = process(w.pid))
        info.ownerName = owner->app.name;
    // Window names go only to processes allowed to record the screen.
    if (permission(Permission::screenCapture) == PermissionStatus::granted) {
        // A name set for the window server takes precedence over the title that Accessibility
        // shows, and a window with neither gets an empty name. Without the permission the field is
        // left as constructed.
        if (w.setup.windowServerName)
            info.name = *w.setup.windowServerName;
        else
            info.name = w.setup.title.value_or(QString());
    }
    info.number = w.number;
    // The setup can make the window server report other bounds than the frame read through
    // Accessibility, so code that matches the two must allow for a difference.
    const Rect bounds = w.setup.windowServerBounds.value_or(w.setup.frame);
    info.bounds = WindowBoundsEntry { bounds.x(), bounds.y(), bounds.width(), bounds.height() };
    info.layer = w.setup.layer;
    info.isOnScreen = isOnScreen(w);
    info.alpha = 1.0;
    return info;
}

QList<WindowInfo> SimDesktop::windowList(unsigned options, std::uint32_t relativeToWindow) const
{
    QList<WindowInfo> result;
    // This flag overrides all others: the result is that one window, even if off screen, or an
    // empty list if the number is unknown.
    if (options & windowListIncludingWindow) {
        if (const auto* w = window(relativeToWindow))
            result.append(windowInfo(*w));
        return result;
    }
    bool seenRelative = false;
    // zOrder_ runs from front to back, which is what makes "not seen yet" mean above. With the
    // order 5, 3, 8 and window 3 as reference, above yields 5 and below yields 8.
    for (auto number : zOrder_) {
        const auto& w = windows_.at(number);
        // The reference window is left out even when neither direction is asked for.
        if (number == relativeToWindow) {
            seenRelative = true;
            continue;
        }
        // A reference of 0 turns the position test off, so both directions list all on-screen
        // windows. A reference that isn't in the order is never seen: above then keeps everything
        // on screen and below nothing.
        if ((options & windowListOnScreenAboveWindow) && relativeToWindow != 0 && seenRelative)
            continue;
        if ((options & windowListOnScreenBelowWindow) && relativeToWindow != 0 && !seenRelative)
            continue;
        // Asking for a direction implies on-screen windows only, even without that flag.
        const bool onScreenOnly = options & (windowListOnScreenOnly | windowListOnScreenAboveWindow | windowListOnScreenBelowWindow);
        if (onScreenOnly && !isOnScreen(w))
            continue;
        // Negative layers hold the desktop elements.
        if ((options & windowListExcludeDesktopElements) && w.setup.layer < 0)
            continue;
        result.append(windowInfo(w));
    }
    return result;
}

double SimDesktop::backingScaleFor(const Rect& accessibilityFrame) const
{
    if (screens_.isEmpty())
        return 1.0;
    // Accessibility measures from the top and screens from the bottom, so the frame is flipped by
    // the height of the first screen, which must be the one that holds the origin.
    const Rect frame = accessibilityFrame.flipped(screens_.first().frame.height());
    double best = 0;
    // The first screen's scale stands if the window touches no screen.
    double scale = screens_.first().backingScaleFactor;
    for (const auto& screen : screens_) {
        const Rect overlap = screen.frame.intersection(frame);
        const double area = overlap.isNull() ? 0 : overlap.width() * overlap.height();
        // The screen with the largest overlap wins, and a tie goes to the earlier one. A 100 by
        // 100 window with 60 columns on a 1x screen and 40 on a 2x screen compares 6000 with 4000
        // and gets scale 1.
        if (area > best) {
            best = area;
            scale = screen.backingScaleFactor;
        }
    }
    return scale;
}

QImage SimDesktop::windowImage(std::uint32_t windowID, bool bestResolution) const
{
    if (permission(Permission::screenCapture) != PermissionStatus::granted)
        return {};
    const auto* w = window(windowID);
    if (!w || w->setup.minimized || w->setup.frame.width() < 1 || w->setup.frame.height() < 1)
        return {};
    // At best resolution a 300 by 200 window on a 2x screen gives 600 by 400 pixels; otherwise one
    // pixel per point.
    const double scale = bestResolution ? backingScaleFor(w->setup.frame) : 1.0;
    const int width = std::max(1, static_cast<int>(w->setup.frame.width() * scale));
    const int height = std::max(1, static_cast<int>(w->setup.frame.height() * scale));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    const auto* owner = process(w->pid);
    // The owner's icon colour tints the picture; gray serves when the process is gone.
    const QColor tint = owner ? owner->app.icon.color : QColor(Qt::gray);
    image.fill(QColor(0xf4, 0xf4, 0xf6));
    QPainter painter(&image);
    // The band is 28 points high, so 56 pixels at 2x, and is cut to the image height for very low
    // windows.
    const int bar = std::max(1, static_cast<int>(28 * scale));
    painter.fillRect(0, 0, width, std::min(bar, height), tint);
    // A lighter strip below the band. At 400 by 240 and scale 1 it starts at 40, 52 and measures
    // 320 by 20.
    painter.fillRect(width / 10, bar + height / 10, width * 8 / 10, std::max(1, height / 12), tint.lighter(160));
    // Ends painting explicitly so the image is released before it is returned.
    painter.end();
    return image;
}

QList<ShareableWindow> SimDesktop::shareableWindows(bool excludingDesktopWindows, bool onScreenWindowsOnly) const
{
    QList<ShareableWindow> result;
    for (auto number : zOrder_) {
        const auto& w = windows_.at(number);
        const bool onScreen = isOnScreen(w);
        if (onScreenWindowsOnly && !onScreen)
            continue;
        if (excludingDesktopWindows && w.setup.layer < 0)
            continue;
        ShareableWindow shareable;
        shareable.windowID = w.number;
        shareable.frame = w.setup.windowServerBounds.value_or(w.setup.frame);
        // A window without any name keeps an empty optional here, whereas windowInfo turns it into
        // an empty string.
        shareable.title = w.setup.windowServerName ? w.setup.windowServerName : w.setup.title;
        // A window whose process is gone stays in the list without an owning application; for a
        // live one, a missing identifier or name becomes an empty string.
        if (const auto* owner = process(w.pid)) {
            shareable.owningApplication = ShareableApplication { owner->pid, owner->app.bundleIdentifier.value_or(QString()),
                owner->app.name.value_or(QString()) };
        }
        shareable.windowLayer = w.setup.layer;
        shareable.isOnScreen = onScreen;
        result.append(shareable);
    }
    return result;
}

} // namespace palvo
