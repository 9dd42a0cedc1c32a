#pragma once

#include "foundation/Geometry.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace palvo {

// One element of another process's user interface as the Accessibility interface
// exposes it: an application, a window, a button. Elements are values: two elements
// naming the same object compare equal, and `hash()` is stable for that object.
class AXElement {
public:
    AXElement() = default;
    AXElement(std::int32_t processIdentifier, std::uint64_t token)
        : pid_(processIdentifier)
        , token_(token)
    {
    }

    bool isNull() const { return pid_ == 0 && token_ == 0; }
    std::int32_t processIdentifier() const { return pid_; }
    // The platform's own name for the object within its process.
    std::uint64_t token() const { return token_; }
    // A stable hash of the object (the same object always hashes the same).
    std::uint64_t hash() const;

    bool operator==(const AXElement&) const = default;

private:
    std::int32_t pid_ = 0;
    std::uint64_t token_ = 0;
};

inline std::size_t qHash(const AXElement& element, std::size_t seed = 0) noexcept
{
    return static_cast<std::size_t>(element.hash()) ^ seed;
}

// Result codes of Accessibility calls.
enum class AXError {
    success,
    failure,
    illegalArgument,
    invalidUIElement,
    cannotComplete,
    attributeUnsupported,
    actionUnsupported,
    notificationUnsupported,
    notImplemented,
    notificationAlreadyRegistered,
    notificationNotRegistered,
    apiDisabled,
    noValue,
};

// A value of an attribute. Reads of a different kind than expected count as missing.
using AXValue = std::variant<std::monostate, QString, bool, std::int64_t, double, Point, Size, Rect, QUrl, AXElement, QList<AXElement>>;

struct AXAttributeResult {
    AXError error = AXError::noValue;
    AXValue value;
    bool ok() const { return error == AXError::success; }
};

// Typed reads of a value: none when the value has another kind.
namespace ax {
std::optional<QString> asString(const AXValue& value);
// A Boolean, or a number read as a Boolean (non-zero is true).
std::optional<bool> asBoolean(const AXValue& value);
// An integral number (a whole real counts).
std::optional<std::int64_t> asInteger(const AXValue& value);
std::optional<Point> asPoint(const AXValue& value);
std::optional<Size> asSize(const AXValue& value);
std::optional<QUrl> asUrl(const AXValue& value);
std::optional<AXElement> asElement(const AXValue& value);
std::optional<QList<AXElement>> asElements(const AXValue& value);
} // namespace ax

// Attribute, action and notification names.
namespace ax {
inline const QString kRole = QStringLiteral("AXRole");
inline const QString kSubrole = QStringLiteral("AXSubrole");
inline const QString kTitle = QStringLiteral("AXTitle");
inline const QString kMinimized = QStringLiteral("AXMinimized");
inline const QString kWindowNumber = QStringLiteral("AXWindowNumber");
inline const QString kPosition = QStringLiteral("AXPosition");
inline const QString kSize = QStringLiteral("AXSize");
inline const QString kWindows = QStringLiteral("AXWindows");
inline const QString kFocusedWindow = QStringLiteral("AXFocusedWindow");
inline const QString kMainWindow = QStringLiteral("AXMainWindow");
inline const QString kMain = QStringLiteral("AXMain");
inline const QString kFocused = QStringLiteral("AXFocused");
inline const QString kCloseButton = QStringLiteral("AXCloseButton");
inline const QString kZoomButton = QStringLiteral("AXZoomButton");
inline const QString kMinimizeButton = QStringLiteral("AXMinimizeButton");
inline const QString kChildren = QStringLiteral("AXChildren");
inline const QString kStatusLabel = QStringLiteral("AXStatusLabel");
inline const QString kURL = QStringLiteral("AXURL");

inline const QString kRoleWindow = QStringLiteral("AXWindow");
inline const QString kRoleApplication = QStringLiteral("AXApplication");
inline const QString kRoleButton = QStringLiteral("AXButton");
inline const QString kRoleList = QStringLiteral("AXList");
inline const QString kRoleDockItem = QStringLiteral("AXDockItem");
inline const QString kSubroleStandardWindow = QStringLiteral("AXStandardWindow");
inline const QString kSubroleDialog = QStringLiteral("AXDialog");
inline const QString kSubroleFloatingWindow = QStringLiteral("AXFloatingWindow");
inline const QString kSubroleSystemFloatingWindow = QStringLiteral("AXSystemFloatingWindow");

inline const QString kActionRaise = QStringLiteral("AXRaise");
inline const QString kActionClose = QStringLiteral("AXClose");
inline const QString kActionPress = QStringLiteral("AXPress");

inline const QString kWindowCreated = QStringLiteral("AXWindowCreated");
inline const QString kUIElementDestroyed = QStringLiteral("AXUIElementDestroyed");
inline const QString kWindowMoved = QStringLiteral("AXWindowMoved");
inline const QString kWindowResized = QStringLiteral("AXWindowResized");
inline const QString kWindowMiniaturized = QStringLiteral("AXWindowMiniaturized");
inline const QString kWindowDeminiaturized = QStringLiteral("AXWindowDeminiaturized");
inline const QString kTitleChanged = QStringLiteral("AXTitleChanged");
inline const QString kFocusedWindowChanged = QStringLiteral("AXFocusedWindowChanged");
inline const QString kMainWindowChanged = QStringLiteral("AXMainWindowChanged");
inline const QString kApplicationActivated = QStringLiteral("AXApplicationActivated");
inline const QString kApplicationHidden = QStringLiteral("AXApplicationHidden");
inline const QString kApplicationShown = QStringLiteral("AXApplicationShown");
} // namespace ax

class AXObserver;

// Called on the main thread for each notification an observer registered for: the
// observer that received it, the element it concerns and the notification's name.
using AXObserverCallback = std::function<void(AXObserver& observer, const AXElement& element, const QString& notification)>;

// An observer of one process's Accessibility notifications. Notifications reach the
// callback only while the observer's source is scheduled on the main run loop.
class AXObserver {
public:
    virtual ~AXObserver() = default;
    virtual std::int32_t processIdentifier() const = 0;
    virtual AXError addNotification(const AXElement& element, const QString& notification) = 0;
    virtual AXError removeNotification(const AXElement& element, const QString& notification) = 0;
    // Adds or removes the observer's run-loop source in the main run loop's common modes.
    virtual void scheduleOnMainRunLoop() = 0;
    virtual void unscheduleFromMainRunLoop() = 0;
};

// The Accessibility interface: other processes' elements, their attributes and
// actions, and observers of their notifications. Every call fails with `apiDisabled`
// while Palvo is not trusted for Accessibility. Main thread only.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    virtual bool isProcessTrusted() const = 0;
    // The same question with the option that lets the system prompt the user to trust
    // this process (the prompt does not wait for the answer).
    virtual bool isProcessTrustedPrompting() { return isProcessTrusted(); }
    // Bounds every call of this process (the system-wide element's messaging timeout).
    virtual void setMessagingTimeout(double seconds) = 0;

    virtual AXElement applicationElement(std::int32_t processIdentifier) const = 0;
    virtual AXAttributeResult copyAttributeValue(const AXElement& element, const QString& attribute) const = 0;
    // Up to `maxValues` values of an array attribute, from `index` (a list of elements).
    virtual AXAttributeResult copyAttributeValues(const AXElement& element, const QString& attribute, int index, int maxValues) const = 0;
    virtual AXError setAttributeValue(const AXElement& element, const QString& attribute, const AXValue& value) = 0;
    virtual AXError performAction(const AXElement& element, const QString& action) = 0;

    // The window-server number of a window element, read directly (a private call of
    // the system); none when the call fails. A result of 0 is passed on as it is.
    virtual std::optional<std::uint32_t> windowServerNumber(const AXElement& element) const = 0;

    // A new observer for the process, or null when it cannot be created.
    virtual std::shared_ptr<AXObserver> createObserver(std::int32_t processIdentifier, AXObserverCallback callback) = 0;
};

} // namespace palvo
