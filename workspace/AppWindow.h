#pragma once

#include "foundation/Geometry.h"
#include "platform/Accessibility.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace palvo {

// The identity of a window: its Accessibility element. Two references to the same
// window compare equal and hash alike.
struct WindowID {
    AXElement element;
    bool operator==(const WindowID&) const = default;
};

inline std::size_t qHash(const WindowID& id, std::size_t seed = 0) noexcept { return qHash(id.element, seed); }

// "ax:" followed by the lower-case hexadecimal hash of the element, without leading
// zeros: the key of every window-preview cache.
QString previewIdentifier(const AXElement& element);

// One window of another application as the Accessibility interface sees it. The frame
// is in the Accessibility space (origin at the top left of the first screen, y down).
struct AppWindow {
    AXElement element;
    QString bundleIdentifier;     // "pid:<n>" when the owner has none
    std::int32_t processIdentifier = 0;
    QString appDisplayName;       // the bundle identifier text when the owner has no name
    QString windowTitle;          // trimmed; the display name when empty or missing
    bool isMinimized = false;
    std::optional<std::int64_t> windowNumber;
    std::optional<std::uint32_t> cgWindowID;
    std::optional<Rect> frame;

    WindowID id() const { return WindowID { element }; }
    QString previewIdentifier() const { return palvo::previewIdentifier(element); }

    // All nine fields equal.
    bool operator==(const AppWindow&) const = default;
};

inline std::size_t qHash(const AppWindow& window, std::size_t seed = 0) noexcept { return qHash(window.element, seed); }

} // namespace palvo

template <>
struct std::hash<palvo::WindowID> {
    std::size_t operator()(const palvo::WindowID& id) const noexcept { return static_cast<std::size_t>(id.element.hash()); }
};
