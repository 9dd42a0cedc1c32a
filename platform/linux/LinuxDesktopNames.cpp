/*
 * Supplies the words the interface shows on this desktop, from two callbacks and from fixed
 * tables. The callbacks are asked anew at every call and their answers are not kept, whereas each
 * table is built on first use and then shared by all instances. A lookup that finds nothing is no
 * error: a key keeps the name the caller passed, an identifier comes back unchanged, and a text
 * without its own wording gives an empty optional.
 */
#include "platform/linux/LinuxDesktopNames.h"

#include "foundation/Localization.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>

namespace palvo {

// Either callback may be left unset; the methods test it before calling, and an unset one counts
// as a desktop without that application.
LinuxDesktopNames::LinuxDesktopNames(Source source)
    : source_(std::move(source))
{
}

QString LinuxDesktopNames::fileManager() const
{
    // An unset callback and an empty answer both end in the localized "File Manager". A name the
    // callback does give is passed on untouched.
    const QString name = source_.fileManager ? source_.fileManager() : QString();
    return name.isEmpty() ? localized("File Manager") : name;
}

std::optional<QString> LinuxDesktopNames::settingsApp() const
{
    return source_.settingsApp ? source_.settingsApp() : std::nullopt;
}

// automationSettings() returns this text as well, so a change here shows in both places. The
// fallback applies only when there is no settings app at all; an optional holding an empty string
// would be returned as it is.
QString LinuxDesktopNames::privacySettings() const { return settingsApp().value_or(localized("your desktop's settings")); }

// The key code decides, not the name passed in: 51 gives "Backspace" whatever standardName says.
// standardName matters only for codes outside the table, such as those of letters, which come back
// under the caller's name.
QString LinuxDesktopNames::keyName(std::uint16_t keyCode, const QString& standardName) const
{
    // The keys whose name on a PC keyboard differs from the table's: the key left of the
    // backslash is Backspace here, the one below Insert is Delete, the function keys
    // are named, not numbered.
    static const QHash<std::uint16_t, QString> names = [] {
        // The lambda runs once, when the method is first called, and the language makes that
        // initialization thread-safe. Afterwards the table is only read.
        QHash<std::uint16_t, QString> n;
        // The codes of the function keys follow no sequence (F1 is 122, F2 is 120, F3 is 99), so
        // the names have to be listed and cannot be computed from the code.
        const std::pair<std::uint16_t, const char*> table[] = {
            { 51, "Backspace" }, { 117, "Delete" }, { 114, "Insert" }, { 115, "Home" }, { 119, "End" }, { 116, "Page Up" },
            { 121, "Page Down" }, { 76, "Enter" }, { 123, "Left" }, { 124, "Right" }, { 125, "Down" }, { 126, "Up" },
            { 122, "F1" }, { 120, "F2" }, { 99, "F3" }, { 118, "F4" }, { 96, "F5" }, { 97, "F6" }, { 98, "F7" }, { 100, "F8" },
            { 101, "F9" }, { 109, "F10" }, { 103, "F11" }, { 111, "F12" }, { 105, "F13" }, { 107, "F14" }, { 113, "F15" },
        };
        for (const auto& [code, name] : table)
            n.insert(code, QString::fromLatin1(name));
        return n;
    }();
    return names.value(keyCode, standardName);
}

// Collects the words of the modifiers that are set, then the key, and joins them with plus signs.
// Command and shift with "Tab" give "Super+Shift+Tab"; no modifiers give just "Tab".
QString LinuxDesktopNames::shortcut(unsigned modifiers, const QString& keyName) const
{
    // Qt's order; "Super" where Qt says "Meta", as the desktops label the key.
    QStringList parts;
    // The order of these four tests is the order in the text, whatever the values of the bits. The
    // words are localized here, while the key name is used exactly as the caller passes it.
    if (modifiers & ShortcutModifier::command)
        parts << localized("Super");
    if (modifiers & ShortcutModifier::control)
        parts << localized("Ctrl");
    if (modifiers & ShortcutModifier::option)
        parts << localized("Alt");
    if (modifiers & ShortcutModifier::shift)
        parts << localized("Shift");
    // The key is appended even when it is empty, in which case the text ends in a plus sign:
    // command alone gives "Super+".
    parts << keyName;
    return parts.join(QLatin1Char('+'));
}

// Looks the whole English text up, letter for letter. "Spaces" gives "Workspaces", but the same
// word inside a longer sentence is not touched unless that sentence has its own entry. Changing an
// original text elsewhere, even by one character, therefore needs the same change in the left
// column here, or the original wording appears again.
std::optional<QString> LinuxDesktopNames::ownWording(const QString& english) const
{
    // The texts, as written for the system Palvo was written for, that say something
    // else on this desktop: its virtual desktops are workspaces, it has no system Dock
    // for Palvo to mirror, applications send their own badges, the permissions there are
    // nobody's to give here (the rows say what each covers), a computer is no "Mac".
    static const QHash<QString, QString> wordings = [] {
        QHash<QString, QString> w;
        // Each pair is the original text, then the wording used here. Adjacent string literals
        // join into one, so a long text split over lines needs its spaces at the breaks to match.
        // A placeholder such as {fileManager} is returned unfilled.
        const std::pair<const char*, const char*> table[] = {
            { "Spaces", "Workspaces" },
            { "Space with App…", "Workspace with App…" },
            { "When on space with", "When on a workspace with" },
            { "Active Space", "Current Workspace" },
            { "All Spaces", "All Workspaces" },
            { "Choose whether Palvo appears only in the active Space or joins every Space, including fullscreen auxiliary presentation.",
                "Choose whether Palvo appears only on the current workspace or on every workspace." },
            { "Choose where Palvo sits on screen, or mirror the macOS Dock position.",
                "Choose the screen edge Palvo sits on. System keeps it at the bottom: this desktop has no dock of its own to follow." },
            { "How long the pointer must dwell at the screen edge before Palvo reveals while a fullscreen app is active. Mirrors the macOS Dock's intent gating.",
                "How long the pointer must rest at the screen edge before Palvo reveals itself while a fullscreen app is active, so that a pointer "
                "passing by does not bring it up." },
            { "Slides Palvo's window off-screen until the pointer reaches its edge. Hide timing is controlled by Palvo's own delay below, so hiding the system Dock does not stretch it.",
                "Slides Palvo's window off-screen until the pointer reaches its edge. Hide timing is controlled by Palvo's own delay below." },
            { "When turned off, unpinned running apps are hidden from Palvo so it acts as a static shelf alongside the system Dock.",
                "When turned off, unpinned running apps are hidden from Palvo so it acts as a static shelf of the apps you pinned." },
            { "Paints the red notification count (like Mail's unread total) on running app tiles. Read from the system Dock, so it needs Accessibility permission.",
                "Paints the red notification count (like a mail app's unread total) on running app tiles, as the apps announce it to the desktop." },
            { "Apple's classic Launchpad: pages of icons that swipe horizontally with a page indicator below.",
                "Pages of icons that swipe horizontally with a page indicator below." },
            { "macOS Tahoe-style Apps view: one tall scrollable grid with no page boundaries. Rows are unused.",
                "One tall scrollable grid with no page boundaries. Rows are unused." },
            { "Full Disk Access", "Files and Folders" },
            { "Automation (System Events)", "Automation (Other Apps' Menus)" },
            { "Screen Recording", "Screen Capture" },
            { "Request Screen Recording Access", "Request Screen Capture Access" },
            { "Request System Events Access", "Request Access to Other Apps' Menus" },
            { "Grant Full Disk Access so Palvo can preview recent items from folders pinned to the Dock, including protected locations like Downloads, "
              "Documents, and Desktop. No data leaves your Mac.",
                "Palvo reads the folders pinned to the dock, including Downloads, Documents and Desktop, to preview their items. No data leaves your computer." },
            { "Palvo uses Finder automation for reveal-in-Finder, open-folder, and Trash actions. macOS grants this separately from Full Disk Access, "
              "and you can request it here without waiting for the first Finder action to fail.",
                "Palvo asks {fileManager} to show files, open folders and empty the Trash." },
            { "Accessibility access lets Palvo click menu bar items for curated menuClick actions, inspect app windows for Dock-like reopen behavior and "
              "window menus, and restore minimized windows beside the Trash. These actions are slower and more fragile than built-in actions, so Palvo "
              "requests this only when needed.",
                "Palvo reads other apps' windows to list, focus, reopen and restore them, and to show minimized windows beside the Trash." },
            { "Palvo uses System Events automation for curated menuClick actions. Requesting it here lets Palvo click supported app menus without waiting "
              "for the first action to trigger a macOS prompt. Menu-click actions still require Accessibility too.",
                "Palvo would click other apps' menu items for menu-click actions; this desktop offers no way to do so, and such an action says so." },
            { "Grant Screen Recording so Palvo can show thumbnail previews for minimized windows. Palvo only captures the minimized window itself for its "
              "dock tile, and nothing leaves your Mac. macOS may require quitting and reopening Palvo after you allow this.",
                "Palvo takes pictures of windows for their previews and for minimized windows' tiles. Nothing leaves your computer." },
            { "Mac", "This Computer" },
            { "Connect a battery-powered Mac or accessory to show charge levels here.",
                "Connect a battery-powered computer or accessory to show charge levels here." },
            { "Shows Mac and accessory battery levels at a glance.", "Shows the computer's and accessories' battery levels at a glance." },
        };
        // Both columns are read as UTF-8 because some texts contain characters outside ASCII, such
        // as the ellipsis in "Space with App…". Should an original be listed twice, the later
        // wording would win.
        for (const auto& [original, own] : table)
            w.insert(QString::fromUtf8(original), QString::fromUtf8(own));
        return w;
    }();
    // An empty optional means that the table has no wording of its own for this text, which
    // differs from a wording that is an empty string.
    const auto found = wordings.constFind(english);
    return found == wordings.cend() ? std::nullopt : std::optional<QString>(*found);
}

// Tries three sources in order: the desktop entry's file name, the table of kinds, and the
// identifier itself. An entry therefore wins even when the identifier is in the table.
QString LinuxDesktopNames::applicationIdentifier(const QString& bundleIdentifier, const std::optional<QUrl>& entry) const
{
    // completeBaseName cuts only the last extension, so org.gnome.Nautilus.desktop gives
    // "org.gnome.Nautilus"; baseName would stop at the first dot and leave "org". An entry that is
    // not a local file, or has another ending, is passed over.
    if (entry && entry->isLocalFile() && entry->path().endsWith(QLatin1String(".desktop")))
        return QFileInfo(entry->toLocalFile()).completeBaseName();
    // The identifiers that stand for an application of a kind (the calendar widget's
    // owner, the file manager tile) when the desktop has none of that kind.
    static const QHash<QString, const char*> kinds {
        { QStringLiteral("com.apple.finder"), "File Manager" }, { QStringLiteral("com.apple.iCal"), "Calendar" },
        { QStringLiteral("com.apple.reminders"), "Reminders" }, { QStringLiteral("com.apple.mail"), "Mail" },
        { QStringLiteral("com.apple.Safari"), "Web Browser" }, { QStringLiteral("com.apple.Preview"), "Document Viewer" },
        { QStringLiteral("com.apple.Music"), "Music Player" }, { QStringLiteral("com.apple.ActivityMonitor"), "System Monitor" },
        { QStringLiteral("com.apple.weather"), "Weather" }, { QStringLiteral("com.apple.Spotlight"), "Search" },
    };
    // The table holds the English words, and the translation is looked up at each call.
    // Identifiers match by exact case: "com.apple.mail" is found, "com.apple.Mail" is not.
    if (const auto kind = kinds.constFind(bundleIdentifier); kind != kinds.cend())
        return localized(*kind);
    return bundleIdentifier;
}

} // namespace palvo
