#pragma once

#include "foundation/Json.h"
#include "foundation/Localization.h"
#include "platform/DesktopNames.h"

#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

namespace palvo {

// Every choice among fixed options that the settings, the stored dock items and the
// theme manifests hold. Each case has a fixed raw text, which is what the user
// defaults, the item JSON and the theme files hold; most also have a localized title
// (looked up by its English text) and a few an explanation.
//
// Each enumeration lists its cases once, in order, in an EnumTraits table below; the
// generic functions at the end read those tables.

template <class E>
struct EnumCase {
    E value;
    const char* raw;
    const char* title = nullptr;
    const char* detail = nullptr;
};

template <class E>
struct EnumTraits; // each enumeration: its type name and static constexpr EnumCase<E> cases[]

enum class DockWindowPosition { system, left, right, bottom };
enum class DockWindowDisplayTarget { primaryDisplay, displayContainingPointer };
enum class DockWindowSpaceBehavior { activeSpace, allSpaces };
enum class DockOverflowBehavior { rescale, scroll };
enum class DockWindowAxisSizing { fitContent, fullAxis };
enum class DockBackgroundImageMode { fill, sprite };
enum class MaximizedWindowBehavior { ignore, hidePalvo, resizeWindow };
enum class DockClipShape { rounded, circle };
enum class AppTileFrontmostClickBehavior { none, hide, cycleWindows, minimizeAll };
enum class DockTileIndicatorShape { none, dot, pill, underline, image };
enum class FolderTileDisplayMode { folder, contents };
enum class AppFolderTileDisplayMode { grid, stack };
// `inline` is spelled with a trailing underscore (a C++ keyword); its raw text is "inline".
enum class FolderTileContentViewMode { grid, list, inline_, fan };
enum class FolderTileSortMode { name, dateModified, dateCreated, dateAdded, kind, size };
enum class WindowSwitcherPreviewMode { inPlace, instantFocus };
// `auto` is spelled with a trailing underscore (a C++ keyword); its raw text is "auto".
enum class WindowSwitcherLayout { auto_, thumbnails, list };
enum class LaunchpadLayoutAxis { horizontal, vertical };
enum class LaunchpadSortMode { manual, name, dateCreated, dateModified };
enum class PinnedTileItemKind { app, appFolder, launchpad, startMenu, widget, smartStack, spacer, flexibleSpacer, divider };
enum class TrailingTileItemKind { folder, trash, widget, smartStack, spacer, flexibleSpacer, divider };
// The system Dock's edge and minimize effect as the dock settings mirror keeps them
// (`DockSettingsService::Orientation`, `DockSettingsService::MinimizeEffect`).
enum class DockSettingsOrientation { bottom, left, right };
enum class DockSettingsMinimizeEffect { genie, scale, suck };
// The state of the Trash whose icon a user override replaces.
enum class TrashIconState { empty, full };

// The screen edge the dock actually stands on. Never stored; it has no raw text.
enum class ResolvedDockWindowPosition { top, left, right, bottom };
// `left`, `right` and `bottom` stand where they say; `system` follows the system Dock.
// Never gives `top`.
ResolvedDockWindowPosition resolveDockWindowPosition(DockWindowPosition position, DockSettingsOrientation systemDock);

// ---- Tables ----

template <>
struct EnumTraits<DockWindowPosition> {
    using E = DockWindowPosition;
    static constexpr const char* name = "DockWindowPosition";
    static constexpr EnumCase<E> cases[] = { { E::system, "system", "System" }, { E::left, "left", "Left" },
        { E::right, "right", "Right" }, { E::bottom, "bottom", "Bottom" } };
};
template <>
struct EnumTraits<DockWindowDisplayTarget> {
    using E = DockWindowDisplayTarget;
    static constexpr const char* name = "DockWindowDisplayTarget";
    static constexpr EnumCase<E> cases[] = { { E::primaryDisplay, "primaryDisplay", "Primary Display" },
        { E::displayContainingPointer, "displayContainingPointer", "Display With Pointer" } };
};
template <>
struct EnumTraits<DockWindowSpaceBehavior> {
    using E = DockWindowSpaceBehavior;
    static constexpr const char* name = "DockWindowSpaceBehavior";
    static constexpr EnumCase<E> cases[] = { { E::activeSpace, "activeSpace", "Active Space" },
        { E::allSpaces, "allSpaces", "All Spaces" } };
};
template <>
struct EnumTraits<DockOverflowBehavior> {
    using E = DockOverflowBehavior;
    static constexpr const char* name = "DockOverflowBehavior";
    static constexpr EnumCase<E> cases[] = { { E::rescale, "rescale", "Rescale" }, { E::scroll, "scroll", "Scroll" } };
};
template <>
struct EnumTraits<DockWindowAxisSizing> {
    using E = DockWindowAxisSizing;
    static constexpr const char* name = "DockWindowAxisSizing";
    static constexpr EnumCase<E> cases[] = { { E::fitContent, "fitContent", "Fit Content" },
        { E::fullAxis, "fullAxis", "Full Axis" } };
};
template <>
struct EnumTraits<DockBackgroundImageMode> {
    using E = DockBackgroundImageMode;
    static constexpr const char* name = "DockBackgroundImageMode";
    static constexpr EnumCase<E> cases[] = { { E::fill, "fill", "Fill" }, { E::sprite, "sprite", "Sprite" } };
};
template <>
struct EnumTraits<MaximizedWindowBehavior> {
    using E = MaximizedWindowBehavior;
    static constexpr const char* name = "MaximizedWindowBehavior";
    static constexpr EnumCase<E> cases[] = {
        { E::ignore, "ignore", "Ignore", "Maximized windows render under Palvo." },
        { E::hidePalvo, "hidePalvo", "Hide Palvo",
            "Slide Palvo off-screen while a maximized window is on its display, with edge-dwell to reveal." },
        { E::resizeWindow, "resizeWindow", "Resize Windows",
            "When an app maximizes, shrink its window to leave room for Palvo. Requires Accessibility permission and may "
            "not work for every app." },
    };
};
template <>
struct EnumTraits<DockClipShape> {
    using E = DockClipShape;
    static constexpr const char* name = "DockClipShape";
    static constexpr EnumCase<E> cases[] = { { E::rounded, "rounded", "Rounded" }, { E::circle, "circle", "Circle" } };
};
template <>
struct EnumTraits<AppTileFrontmostClickBehavior> {
    using E = AppTileFrontmostClickBehavior;
    static constexpr const char* name = "AppTileFrontmostClickBehavior";
    static constexpr EnumCase<E> cases[] = { { E::none, "none", "Do Nothing" }, { E::hide, "hide", "Hide App" },
        { E::cycleWindows, "cycleWindows", "Cycle Windows" }, { E::minimizeAll, "minimizeAll", "Minimize All Windows" } };
};
template <>
struct EnumTraits<DockTileIndicatorShape> {
    using E = DockTileIndicatorShape;
    static constexpr const char* name = "DockTileIndicatorShape";
    static constexpr EnumCase<E> cases[] = { { E::none, "none", "None" }, { E::dot, "dot", "Dot" },
        { E::pill, "pill", "Pill" }, { E::underline, "underline", "Underline" }, { E::image, "image", "Custom Image" } };
};
template <>
struct EnumTraits<FolderTileDisplayMode> {
    using E = FolderTileDisplayMode;
    static constexpr const char* name = "FolderTileDisplayMode";
    static constexpr EnumCase<E> cases[] = { { E::folder, "folder" }, { E::contents, "contents" } };
};
template <>
struct EnumTraits<AppFolderTileDisplayMode> {
    using E = AppFolderTileDisplayMode;
    static constexpr const char* name = "AppFolderTileDisplayMode";
    static constexpr EnumCase<E> cases[] = { { E::grid, "grid" }, { E::stack, "stack" } };
};
template <>
struct EnumTraits<FolderTileContentViewMode> {
    using E = FolderTileContentViewMode;
    static constexpr const char* name = "FolderTileContentViewMode";
    static constexpr EnumCase<E> cases[] = { { E::grid, "grid" }, { E::list, "list" }, { E::inline_, "inline" },
        { E::fan, "fan" } };
};
template <>
struct EnumTraits<FolderTileSortMode> {
    using E = FolderTileSortMode;
    static constexpr const char* name = "FolderTileSortMode";
    static constexpr EnumCase<E> cases[] = { { E::name, "name", "Name" }, { E::dateModified, "dateModified", "Date Modified" },
        { E::dateCreated, "dateCreated", "Date Created" }, { E::dateAdded, "dateAdded", "Date Added" },
        { E::kind, "kind", "Kind" }, { E::size, "size", "Size" } };
};
template <>
struct EnumTraits<WindowSwitcherPreviewMode> {
    using E = WindowSwitcherPreviewMode;
    static constexpr const char* name = "WindowSwitcherPreviewMode";
    static constexpr EnumCase<E> cases[] = {
        { E::inPlace, "inPlace", "In Place",
            "Hold on one selection to preview that window behind the switcher without changing focus until you release "
            "the shortcut." },
        { E::instantFocus, "instantFocus", "Instant Focus",
            "Focus each selected window immediately while keeping the original cycling order frozen until you release the "
            "shortcut." },
    };
};
template <>
struct EnumTraits<WindowSwitcherLayout> {
    using E = WindowSwitcherLayout;
    static constexpr const char* name = "WindowSwitcherLayout";
    static constexpr EnumCase<E> cases[] = {
        { E::auto_, "auto", "Auto",
            "Use thumbnails when screen recording permission is granted; fall back to a compact list when previews "
            "aren't available." },
        { E::thumbnails, "thumbnails", "Thumbnails",
            "Always show window thumbnails. Requires screen recording permission to render preview images." },
        { E::list, "list", "List",
            "Always show a compact vertical list with app icons and window titles. No screen recording required." },
    };
};
template <>
struct EnumTraits<LaunchpadLayoutAxis> {
    using E = LaunchpadLayoutAxis;
    static constexpr const char* name = "LaunchpadLayoutAxis";
    static constexpr EnumCase<E> cases[] = {
        { E::horizontal, "horizontal", "Paged",
            "Apple's classic Launchpad: pages of icons that swipe horizontally with a page indicator below." },
        { E::vertical, "vertical", "Continuous",
            "macOS Tahoe-style Apps view: one tall scrollable grid with no page boundaries. Rows are unused." },
    };
};
template <>
struct EnumTraits<LaunchpadSortMode> {
    using E = LaunchpadSortMode;
    static constexpr const char* name = "LaunchpadSortMode";
    static constexpr EnumCase<E> cases[] = { { E::manual, "manual", "Default" }, { E::name, "name", "Alphabetical" },
        { E::dateCreated, "dateCreated", "Date Created" }, { E::dateModified, "dateModified", "Date Modified" } };
};
template <>
struct EnumTraits<PinnedTileItemKind> {
    using E = PinnedTileItemKind;
    static constexpr const char* name = "PinnedTileItemKind";
    static constexpr EnumCase<E> cases[] = { { E::app, "app" }, { E::appFolder, "appFolder" }, { E::launchpad, "launchpad" },
        { E::startMenu, "startMenu" }, { E::widget, "widget" }, { E::smartStack, "smartStack" }, { E::spacer, "spacer" },
        { E::flexibleSpacer, "flexibleSpacer" }, { E::divider, "divider" } };
};
template <>
struct EnumTraits<TrailingTileItemKind> {
    using E = TrailingTileItemKind;
    static constexpr const char* name = "TrailingTileItemKind";
    static constexpr EnumCase<E> cases[] = { { E::folder, "folder" }, { E::trash, "trash" }, { E::widget, "widget" },
        { E::smartStack, "smartStack" }, { E::spacer, "spacer" }, { E::flexibleSpacer, "flexibleSpacer" },
        { E::divider, "divider" } };
};
template <>
struct EnumTraits<DockSettingsOrientation> {
    using E = DockSettingsOrientation;
    static constexpr const char* name = "DockSettingsOrientation";
    static constexpr EnumCase<E> cases[] = { { E::bottom, "bottom" }, { E::left, "left" }, { E::right, "right" } };
};
template <>
struct EnumTraits<DockSettingsMinimizeEffect> {
    using E = DockSettingsMinimizeEffect;
    static constexpr const char* name = "DockSettingsMinimizeEffect";
    static constexpr EnumCase<E> cases[] = { { E::genie, "genie" }, { E::scale, "scale" }, { E::suck, "suck" } };
};
template <>
struct EnumTraits<TrashIconState> {
    using E = TrashIconState;
    static constexpr const char* name = "TrashIconState";
    static constexpr EnumCase<E> cases[] = { { E::empty, "empty", "Empty" }, { E::full, "full", "Full" } };
};

// ---- Generic operations ----

template <class E>
constexpr const EnumCase<E>& enumCase(E value)
{
    for (const auto& c : EnumTraits<E>::cases)
        if (c.value == value)
            return c;
    return EnumTraits<E>::cases[0]; // unreachable for a valid case
}

// The case's raw text.
template <class E>
QString rawValue(E value)
{
    return QString::fromLatin1(enumCase(value).raw);
}

// The case whose raw text equals `raw` exactly (case-sensitive, no trimming), or none.
template <class E>
std::optional<E> enumFromRawValue(const QString& raw)
{
    for (const auto& c : EnumTraits<E>::cases)
        if (raw == QLatin1StringView(c.raw))
            return c.value;
    return std::nullopt;
}

// Every case in declaration order.
template <class E>
std::vector<E> allCases()
{
    std::vector<E> result;
    for (const auto& c : EnumTraits<E>::cases)
        result.push_back(c.value);
    return result;
}

// The localized title, in the desktop's own wording; empty for enumerations without titles.
template <class E>
QString title(E value)
{
    const char* english = enumCase(value).title;
    return english ? desktopText(english) : QString();
}

// The localized explanation, in the desktop's own wording; empty where the case has none.
template <class E>
QString detail(E value)
{
    const char* english = enumCase(value).detail;
    return english ? desktopText(english) : QString();
}

namespace json {
template <class E>
QJsonValue encodeEnum(E value)
{
    return rawValue(value);
}
// Throws JsonError for a value that is not a string or a text that names no case.
template <class E>
E decodeEnum(const QJsonValue& value, const QString& path);
// Lenient: "list", "inline" and "fan" give those modes; any other text and any value
// that is not a text give `grid`.
FolderTileContentViewMode decodeFolderTileContentViewMode(const QJsonValue& value, const QString& path);
} // namespace json

[[noreturn]] void throwUnknownRawValue(const char* typeName, const QString& raw, const QString& path);


template <class E>
E json::decodeEnum(const QJsonValue& value, const QString& path)
{
    const QString raw = toString(value, path);
    if (auto result = enumFromRawValue<E>(raw))
        return *result;
    throwUnknownRawValue(EnumTraits<E>::name, raw, path);
}

} // namespace palvo
