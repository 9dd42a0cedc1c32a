// Reading the windows of one application: which elements count as windows, how each
// field is read, the windows particular applications show that are not worth a tile,
// and how a window gets its window-server number.
#include "workspace/WindowRegistry.h"

#include "foundation/Text.h"
#include "platform/Platform.h"
#include "platform/WindowServer.h"

#include <cmath>

namespace palvo {

namespace {

// The upper bound on how many windows are asked for in one reading; windows past it are not
// listed.
constexpr int kMaxWindowsPerApplication = 256;
// The largest difference, exclusive and per value, at which two frames still count as the same
// window.
constexpr double kBoundsMatchTolerance = 2.0;

std::optional<QString> readString(const Accessibility& ax, const AXElement& element, const QString& attribute)
{
    auto result = ax.copyAttributeValue(element, attribute);
    return result.ok() ? ax::asString(result.value) : std::nullopt;
}

// Both values must be read and convert to the expected type; half a frame is never returned.
std::optional<Rect> readFrame(const Accessibility& ax, const AXElement& element)
{
    auto position = ax.copyAttributeValue(element, ax::kPosition);
    auto size = ax.copyAttributeValue(element, ax::kSize);
    if (!position.ok() || !size.ok())
        return std::nullopt;
    auto point = ax::asPoint(position.value);
    auto extent = ax::asSize(size.value);
    if (!point || !extent)
        return std::nullopt;
    return Rect(*point, *extent);
}

std::optional<std::uint32_t> directWindowNumber(const Accessibility& ax, const AXElement& element)
{
    auto number = ax.windowServerNumber(element);
    // Zero is treated as no number, so it can neither enter the taken set nor become a window's
    // identity.
    if (number && *number != 0)
        return number;
    return std::nullopt;
}

Rect boundsOf(const WindowBoundsEntry& bounds)
{
    // A missing component counts as 0, so partial bounds still give a rectangle.
    return Rect(bounds.x.value_or(0), bounds.y.value_or(0), bounds.width.value_or(0), bounds.height.value_or(0));
}

AppWindow buildAppWindow(const Accessibility& ax, const AXElement& element, const QString& bundleIdentifier, std::int32_t processIdentifier,
    const QString& displayName, std::optional<std::uint32_t> direct, const QSet<std::uint32_t>& excluded)
{
    AppWindow window;
    window.element = element;
    window.bundleIdentifier = bundleIdentifier;
    window.processIdentifier = processIdentifier;
    window.appDisplayName = displayName;
    const QString title = text::trimmingWhitespaceAndNewlines(readString(ax, element, ax::kTitle).value_or(QString()));
    // An untitled window takes the application's name, and that substitute is also what the
    // matching below and the filter see as its title.
    window.windowTitle = title.isEmpty() ? displayName : title;
    auto minimized = ax.copyAttributeValue(element, ax::kMinimized);
    // An attribute that cannot be read, or is not a boolean, counts as not minimized.
    window.isMinimized = minimized.ok() ? ax::asBoolean(minimized.value).value_or(false) : false;
    auto number = ax.copyAttributeValue(element, ax::kWindowNumber);
    if (number.ok())
        window.windowNumber = ax::asInteger(number.value);
    window.frame = readFrame(ax, element);
    // This comes after the title and frame because matching depends on both. A direct number wins
    // and skips reading the window server's list.
    window.cgWindowID = direct ? direct : WindowRegistry::matchWindowServerID(processIdentifier, window.windowTitle, window.frame, excluded);
    return window;
}

} // namespace

// Works in two passes: the first collects the window elements and reserves their direct numbers,
// the second builds the records, matches the remaining ones and filters. An application that
// cannot be read gives an empty list.
QList<AppWindow> WindowRegistry::fetchWindows(const RunningApplication& application)
{
    const std::int32_t pid = application.processIdentifier;
    if (pid <= 0)
        return {};
    // An application without an identifier gets one from its process: 812 becomes "pid:812". That
    // also serves as its display name when it has no name.
    const QString bundleIdentifier = application.bundleIdentifier.value_or(QStringLiteral("pid:") + QString::number(pid));
    const QString displayName = application.localizedName.value_or(bundleIdentifier);
    const auto& ax = Platform::get<Accessibility>();
    auto listed = ax.copyAttributeValues(ax.applicationElement(pid), ax::kWindows, 0, kMaxWindowsPerApplication);
    if (!listed.ok())
        return {};
    auto elements = ax::asElements(listed.value);
    if (!elements)
        return {};

    // The window elements of this reading, each once, with the numbers the direct call
    // gives. Those numbers are taken before any window is matched against the window
    // server's list, and every matched number is taken too, so no number goes to two
    // windows.
    struct Candidate {
        AXElement element;
        std::optional<std::uint32_t> direct;
    };
    QList<Candidate> candidates;
    QSet<AXElement> seen;
    QSet<std::uint32_t> taken;
    for (const auto& element : *elements) {
        // An unreadable role is an empty optional, which differs from the window role, so such an
        // element is skipped too.
        if (readString(ax, element, ax::kRole) != ax::kRoleWindow)
            continue;
        if (seen.contains(element))
            continue;
        seen.insert(element);
        const auto direct = directWindowNumber(ax, element);
        if (direct)
            taken.insert(*direct);
        candidates.append(Candidate { element, direct });
    }

    QList<AppWindow> result;
    for (const auto& candidate : candidates) {
        AppWindow window = buildAppWindow(ax, candidate.element, bundleIdentifier, pid, displayName, candidate.direct, taken);
        // The filter runs before the number is reserved, so a matched number of a rejected window
        // stays free for a later one. Direct numbers were reserved in the first pass and stay
        // taken even if their window is rejected.
        if (!shouldIncludeWindow(window, candidate.element))
            continue;
        if (window.cgWindowID)
            taken.insert(*window.cgWindowID);
        result.append(window);
    }
    return result;
}

AppWindow WindowRegistry::makeAppWindow(const AXElement& element, const QString& bundleIdentifier, std::int32_t processIdentifier, const QString& displayName)
{
    const auto& ax = Platform::get<Accessibility>();
    // Only one element is read here, so nothing is excluded: a matched number may already belong
    // to another window.
    return buildAppWindow(ax, element, bundleIdentifier, processIdentifier, displayName, directWindowNumber(ax, element), {});
}

bool WindowRegistry::shouldIncludeWindow(const AppWindow& window, const AXElement& element)
{
    const QString& bundle = window.bundleIdentifier;
    if (bundle == QStringLiteral("com.valvesoftware.steam")) {
        // Steam's helper windows carry no title of their own.
        const QString title = text::trimmingWhitespaceAndNewlines(window.windowTitle);
        // The name comparison is what catches an untitled window, because its title was replaced
        // by the display name when the record was built.
        if (title.isEmpty() || title == window.appDisplayName)
            return false;
    }
    if (bundle == QStringLiteral("org.mozilla.firefox") || bundle.startsWith(QStringLiteral("org.mozilla."))) {
        // Menus and popups of these browsers are short windows.
        if (window.frame && window.frame->height() < 300)
            return false;
    }
    if (bundle.startsWith(QStringLiteral("com.jetbrains."))) {
        // The subrole is another Accessibility call, made only for these bundles. An unreadable
        // one matches neither constant and keeps the window.
        const auto subrole = readString(Platform::get<Accessibility>(), element, ax::kSubrole);
        if (subrole == ax::kSubroleFloatingWindow || subrole == ax::kSubroleSystemFloatingWindow)
            return false;
    }
    return true;
}

// Tries the strictest evidence first: an exact title, then a matching frame, then a title
// contained in the other. Within each step the first entry in the window server's order wins.
std::optional<std::uint32_t> WindowRegistry::matchWindowServerID(std::int32_t processIdentifier, const QString& title, const std::optional<Rect>& frame,
    const QSet<std::uint32_t>& excluded)
{
    // The list covers windows on screen only, so one that is not there finds no entry of its own.
    const auto entries = Platform::get<WindowServer>().windowList(windowListOnScreenOnly | windowListExcludeDesktopElements, 0);
    // The pointers refer into `entries`, which has to stay alive and unchanged until the function
    // returns.
    QList<const WindowInfo*> candidates;
    for (const auto& entry : entries) {
        if (entry.ownerPID != processIdentifier)
            continue;
        // An entry without a number cannot be excluded and stays a candidate; the steps below
        // check for the number before returning it.
        if (entry.number && excluded.contains(*entry.number))
            continue;
        candidates.append(&entry);
    }
    if (candidates.isEmpty())
        return std::nullopt;

    const QString trimmed = text::trimmingWhitespaceAndNewlines(title);
    if (!trimmed.isEmpty()) {
        for (const auto* entry : candidates) {
            if (entry->name == trimmed) {
                if (entry->number)
                    return entry->number;
                // Only the first entry with this title is considered. If it has no number, the
                // search moves on to the frames instead of trying another entry of the same name.
                break;
            }
        }
    }
    if (frame) {
        for (const auto* entry : candidates) {
            if (!entry->bounds || !entry->number)
                continue;
            const Rect bounds = boundsOf(*entry->bounds);
            // All four values must agree. A window at x 100 accepts an entry at 101.5 but not one
            // at 102, since the difference must stay below 2.
            if (std::abs(bounds.x() - frame->x()) < kBoundsMatchTolerance && std::abs(bounds.y() - frame->y()) < kBoundsMatchTolerance
                && std::abs(bounds.width() - frame->width()) < kBoundsMatchTolerance && std::abs(bounds.height() - frame->height()) < kBoundsMatchTolerance)
                return entry->number;
        }
    }
    if (!trimmed.isEmpty()) {
        const QString lowered = trimmed.toLower();
        for (const auto* entry : candidates) {
            if (!entry->name || entry->name->isEmpty() || !entry->number)
                continue;
            const QString name = entry->name->toLower();
            // Containment is tested both ways, ignoring case: "Report" matches "report - Draft"
            // and the reverse. Empty names were skipped above because every text contains the
            // empty one.
            if (name.contains(lowered) || lowered.contains(name))
                return entry->number;
        }
    }
    return std::nullopt;
}

std::optional<Rect> WindowRegistry::windowServerBounds(std::uint32_t windowID)
{
    // Asks for this one window by number, without the on-screen restriction used for matching.
    const auto entries = Platform::get<WindowServer>().windowList(windowListIncludingWindow, windowID);
    if (entries.isEmpty() || !entries.first().bounds)
        return std::nullopt;
    return boundsOf(*entries.first().bounds);
}

} // namespace palvo
