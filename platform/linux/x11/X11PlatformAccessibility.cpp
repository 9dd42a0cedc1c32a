// The accessibility elements over the user's X11 session: applications, their windows
// and buttons, and the list of launcher badges.

#include "platform/linux/x11/X11Desktop.h"

#include "platform/linux/x11/X11PlatformAdapters.h"

#include <unistd.h>

namespace palvo {

using x11_platform::kBadgeSourcePid;
using x11_platform::kSystemDockIdentifier;

namespace {

// Tokens under kBadgeSourcePid have a numbering of their own: 0 is the application, 1 its list,
// and 2 onwards the items of that list. They are told from window tokens by the pid alone.
constexpr std::uint64_t kBadgeListToken = 1;
constexpr std::uint64_t kFirstBadgeItemToken = 2;

// Element tokens: a window's own id, or a button of it (the kind in the high word).
enum class ButtonKind : std::uint64_t { close = 1, zoom = 2, minimize = 3 };
// X window ids fit in 32 bits, which leaves the high word for the kind. A plain window has 0
// there, so the button kinds must start at 1.
constexpr std::uint64_t kButtonShift = 32;

// For window 0x2a00007 and zoom the token is 0x202a00007. The button keeps its window's pid, which
// windowOf() compares.
AXElement buttonElement(std::int32_t pid, xcb_window_t window, ButtonKind kind)
{
    return AXElement(pid, (static_cast<std::uint64_t>(kind) << kButtonShift) | window);
}

// Works for windows and buttons alike, since it drops the kind.
xcb_window_t windowOfToken(std::uint64_t token) { return static_cast<xcb_window_t>(token & 0xffffffffULL); }
std::uint64_t buttonKindOfToken(std::uint64_t token) { return token >> kButtonShift; }

// --- Accessibility ----------------------------------------------------------------------------

class X11Accessibility final : public Accessibility {
public:
    // Shares ownership, so the desktop lives at least as long as this object and d_ needs no
    // checks.
    explicit X11Accessibility(std::shared_ptr<X11Desktop> desktop)
        : d_(std::move(desktop))
    {
    }

    bool isProcessTrusted() const override { return true; }
    // Attributes are answered from the desktop object, not by messages to the application
    // concerned, so there is no wait to limit.
    void setMessagingTimeout(double) override {}
    // The pid is not checked here. An unknown one shows up as invalidUIElement when an attribute
    // is read.
    AXElement applicationElement(std::int32_t pid) const override { return AXElement(pid, 0); }

    // Sorts the element by pid and then by token, and hands it to the method for its kind.
    // Elements hold only numbers, so the application and window are looked up at every call, and
    // an element whose window has gone gives invalidUIElement.
    AXAttributeResult copyAttributeValue(const AXElement& element, const QString& attribute) const override
    {
        // Comes before the application lookup because the badge source is answered from the
        // launcher badges, not from an application's record.
        if (element.processIdentifier() == kBadgeSourcePid)
            return badgeAttribute(element.token(), attribute);
        const auto* application = d_->application(element.processIdentifier());
        if (!application)
            return { AXError::invalidUIElement, {} };
        // Must precede windowOf(), which finds nothing for token 0.
        if (element.token() == 0)
            return applicationAttribute(*application, attribute);
        const X11Window* w = windowOf(element);
        if (!w)
            return { AXError::invalidUIElement, {} };
        // Buttons tell only their role; what they do is in performAction().
        if (buttonKindOfToken(element.token()) != 0) {
            if (attribute == ax::kRole)
                return ok(ax::kRoleButton);
            return { AXError::attributeUnsupported, {} };
        }
        return windowAttribute(*application, *w, attribute);
    }

    // Reads the whole list and cuts a piece out of it. An attribute that holds something other
    // than elements gives illegalArgument.
    AXAttributeResult copyAttributeValues(const AXElement& element, const QString& attribute, int index, int maxValues) const override
    {
        auto result = copyAttributeValue(element, attribute);
        if (!result.ok())
            return result;
        auto elements = ax::asElements(result.value);
        if (!elements)
            return { AXError::illegalArgument, {} };
        // A negative index counts as 0 and one past the end yields an empty list; a negative
        // maxValues yields none. Of five elements, index 3 with maxValues 10 returns the last two.
        const auto from = std::clamp<qsizetype>(index, 0, elements->size());
        return { AXError::success, elements->mid(from, std::max(0, maxValues)) };
    }

    // Only windows can be set; applications and buttons are refused. Success means the request was
    // sent, as the window manager decides whether and when to follow it.
    AXError setAttributeValue(const AXElement& element, const QString& attribute, const AXValue& value) override
    {
        const X11Window* w = windowOf(element);
        if (!w || buttonKindOfToken(element.token()) != 0)
            return AXError::invalidUIElement;
        const xcb_window_t id = w->id;
        if (attribute == ax::kMinimized) {
            const auto minimized = ax::asBoolean(value);
            if (!minimized)
                return AXError::illegalArgument;
            if (*minimized) {
                d_->minimizeWindow(id);
            } else {
                // The mark goes first, so it is gone before the window is asked to show.
                // setMarkedHidden() does not flush by itself: the flush in restoreWindow() sends
                // both.
                d_->setMarkedHidden(id, false);
                d_->restoreWindow(id);
            }
            return AXError::success;
        }
        if (attribute == ax::kPosition) {
            const auto point = ax::asPoint(value);
            if (!point)
                return AXError::illegalArgument;
            // An absent size leaves the size alone, and the size branch leaves the position alone
            // in the same way. Either makes a maximized window leave that state first.
            d_->moveResizeWindow(id, *point, std::nullopt);
            return AXError::success;
        }
        if (attribute == ax::kSize) {
            const auto size = ax::asSize(value);
            if (!size)
                return AXError::illegalArgument;
            d_->moveResizeWindow(id, std::nullopt, *size);
            return AXError::success;
        }
        if (attribute == ax::kMain || attribute == ax::kFocused || attribute == ax::kMainWindow) {
            // False is accepted without effect: focus leaves a window when another one is
            // activated.
            if (ax::asBoolean(value).value_or(false))
                d_->activateWindow(id);
            return AXError::success;
        }
        return AXError::attributeUnsupported;
    }

    // Turns an action into one request to the window manager, chosen by the button kind in the
    // token. An application element is valid but has no actions, so it gets actionUnsupported,
    // while an unknown process gets invalidUIElement.
    AXError performAction(const AXElement& element, const QString& action) override
    {
        const X11Window* w = windowOf(element);
        if (!w)
            return d_->application(element.processIdentifier()) ? AXError::actionUnsupported : AXError::invalidUIElement;
        const xcb_window_t id = w->id;
        switch (buttonKindOfToken(element.token())) {
        case 0:
            if (action == ax::kActionRaise) {
                d_->activateWindow(id);
                return AXError::success;
            }
            if (action == ax::kActionClose) {
                d_->closeWindow(id);
                return AXError::success;
            }
            return AXError::actionUnsupported;
        case static_cast<std::uint64_t>(ButtonKind::close):
            if (action != ax::kActionPress)
                return AXError::actionUnsupported;
            d_->closeWindow(id);
            return AXError::success;
        case static_cast<std::uint64_t>(ButtonKind::zoom):
            if (action != ax::kActionPress)
                return AXError::actionUnsupported;
            // Pressing again undoes it, as the request toggles both directions of maximizing.
            d_->toggleMaximized(id);
            return AXError::success;
        case static_cast<std::uint64_t>(ButtonKind::minimize):
            if (action != ax::kActionPress)
                return AXError::actionUnsupported;
            d_->minimizeWindow(id);
            return AXError::success;
        // The high word holds a number that is no ButtonKind.
        default:
            return AXError::invalidUIElement;
        }
    }

    std::optional<std::uint32_t> windowServerNumber(const AXElement& element) const override
    {
        const X11Window* w = windowOf(element);
        // A button lies in a window but is none itself, so it has no number.
        if (!w || buttonKindOfToken(element.token()) != 0)
            return std::nullopt;
        return w->id;
    }

    std::shared_ptr<AXObserver> createObserver(std::int32_t pid, AXObserverCallback callback) override
    {
        return d_->createObserver(pid, std::move(callback));
    }

private:
    static AXAttributeResult ok(AXValue value) { return { AXError::success, std::move(value) }; }

    // The entries with a badge that shows, in a stable order.
    QStringList badgedEntries() const
    {
        QStringList ids;
        for (auto it = d_->badges().entries().cbegin(); it != d_->badges().entries().cend(); ++it)
            if (d_->badges().badgeText(it.key()))
                ids.append(it.key());
        // Items are addressed by their position here, so the order must not depend on the
        // container's. With badges on b and d their tokens are 2 and 3; once a has one too, b
        // moves to 3. Items should therefore be read again after a change.
        ids.sort();
        return ids;
    }

    // Answers for the three levels of the badge tree: application, list, items. The badged entries
    // are gathered anew at each call, so an item token is judged against the badges of that
    // moment.
    AXAttributeResult badgeAttribute(std::uint64_t token, const QString& attribute) const
    {
        if (token == 0) {
            if (attribute == ax::kRole)
                return ok(ax::kRoleApplication);
            if (attribute == ax::kChildren)
                return ok(QList<AXElement> { AXElement(kBadgeSourcePid, kBadgeListToken) });
            return { AXError::attributeUnsupported, {} };
        }
        const QStringList ids = badgedEntries();
        if (token == kBadgeListToken) {
            if (attribute == ax::kRole)
                return ok(ax::kRoleList);
            if (attribute == ax::kChildren) {
                QList<AXElement> items;
                for (qsizetype i = 0; i < ids.size(); ++i)
                    items.append(AXElement(kBadgeSourcePid, kFirstBadgeItemToken + static_cast<std::uint64_t>(i)));
                return ok(items);
            }
            return { AXError::attributeUnsupported, {} };
        }
        // Token 3 is index 1, the second badge. With only one badge left it is refused as invalid.
        const auto index = static_cast<qsizetype>(token - kFirstBadgeItemToken);
        if (token < kFirstBadgeItemToken || index >= ids.size())
            return { AXError::invalidUIElement, {} };
        const QString& id = ids.at(index);
        if (attribute == ax::kRole)
            return ok(ax::kRoleDockItem);
        // The text is there to dereference because badgedEntries() kept only entries that have
        // one.
        if (attribute == ax::kStatusLabel)
            return ok(*d_->badges().badgeText(id));
        if (attribute == ax::kURL) {
            // A badge can name an entry that is not among the known desktop entries. It still has
            // its label, but no URL.
            if (auto entry = d_->entries().byId(id))
                return ok(QUrl::fromLocalFile(entry->path));
            return { AXError::noValue, {} };
        }
        return { AXError::attributeUnsupported, {} };
    }

    // The window of a window or button element, while it is one of its application's windows.
    const X11Window* windowOf(const AXElement& element) const
    {
        // Token 0 is the application itself, never a window.
        if (element.token() == 0)
            return nullptr;
        const X11Window* w = d_->window(windowOfToken(element.token()));
        // The server may give a closed window's id to another client, so the owner has to match as
        // well. Windows that do not count as application windows are out of reach even by a
        // correct token.
        if (!w || w->pid != element.processIdentifier() || !w->isApplicationWindow())
            return nullptr;
        return w;
    }

    // The windows Accessibility lists: those Palvo hid are hidden with their application.
    QList<AXElement> listedWindows(const X11Application& application) const
    {
        QList<AXElement> result;
        // Ids without a window record are skipped. windowOf() does not look at the mark, so an
        // element obtained before its window was hidden still works and can bring it back.
        for (xcb_window_t id : application.windows)
            if (const auto* w = d_->window(id); w && !w->markedHidden)
                result.append(AXElement(application.pid, id));
        return result;
    }

    // Prefers the desktop's active window when it belongs to this application, and otherwise takes
    // the first of its windows that is not iconic. An application in the background thus still has
    // a focused window; one whose windows are all iconic has none.
    std::optional<AXElement> focusedWindow(const X11Application& application) const
    {
        const X11Window* active = d_->window(d_->activeWindow());
        if (active && active->pid == application.pid && active->isApplicationWindow())
            return AXElement(application.pid, active->id);
        for (xcb_window_t id : application.windows)
            if (const auto* w = d_->window(id); w && !w->iconic)
                return AXElement(application.pid, id);
        return std::nullopt;
    }

    AXAttributeResult applicationAttribute(const X11Application& application, const QString& attribute) const
    {
        if (attribute == ax::kRole)
            return ok(ax::kRoleApplication);
        if (attribute == ax::kTitle)
            return ok(application.name);
        // An application's children are just its windows; menus are not offered.
        if (attribute == ax::kWindows || attribute == ax::kChildren)
            return ok(listedWindows(application));
        if (attribute == ax::kFocusedWindow || attribute == ax::kMainWindow) {
            if (auto focused = focusedWindow(application))
                return ok(*focused);
            // Tells callers that the attribute exists but is empty just now, unlike
            // attributeUnsupported below.
            return { AXError::noValue, {} };
        }
        return { AXError::attributeUnsupported, {} };
    }

    AXAttributeResult windowAttribute(const X11Application& application, const X11Window& w, const QString& attribute) const
    {
        if (attribute == ax::kRole)
            return ok(ax::kRoleWindow);
        // Kinds other than dialog and utility all pass as standard windows.
        if (attribute == ax::kSubrole)
            return ok(w.kind == X11Window::Kind::dialog ? ax::kSubroleDialog
                    : w.kind == X11Window::Kind::utility ? ax::kSubroleFloatingWindow
                                                         : ax::kSubroleStandardWindow);
        if (attribute == ax::kTitle)
            return ok(w.title);
        if (attribute == ax::kMinimized)
            return ok(w.isMinimized());
        // Widened because an unsigned 32-bit id need not fit a signed 32-bit number.
        if (attribute == ax::kWindowNumber)
            return ok(static_cast<std::int64_t>(w.id));
        // Position and size describe the client area without the decorations, the same rectangle
        // that setting them moves, so a value read can be written back.
        if (attribute == ax::kPosition)
            return ok(w.frame.origin);
        if (attribute == ax::kSize)
            return ok(w.frame.size);
        if (attribute == ax::kMain || attribute == ax::kFocused) {
            const auto focused = focusedWindow(application);
            // True for one window in each application, even while another application is active. A
            // plain window's token equals its id, so the two compare directly.
            return ok(focused && focused->token() == w.id);
        }
        // The three buttons are made up from the id on request, without asking whether the
        // window's decorations show them.
        if (attribute == ax::kCloseButton)
            return ok(buttonElement(application.pid, w.id, ButtonKind::close));
        if (attribute == ax::kZoomButton)
            return ok(buttonElement(application.pid, w.id, ButtonKind::zoom));
        if (attribute == ax::kMinimizeButton)
            return ok(buttonElement(application.pid, w.id, ButtonKind::minimize));
        return { AXError::attributeUnsupported, {} };
    }

    std::shared_ptr<X11Desktop> d_;
};

} // namespace

namespace x11_platform {

// The class stays private to this file; callers get only the Accessibility interface.
std::shared_ptr<Accessibility> makeAccessibility(std::shared_ptr<X11Desktop> desktop)
{
    return std::make_shared<X11Accessibility>(std::move(desktop));
}

} // namespace x11_platform

} // namespace palvo
