// What the real desktop answers about its windows and applications, and which desktop
// entry stands for an application's identifier.

#include "platform/linux/x11/X11Desktop.h"

namespace palvo {

namespace {

constexpr std::uint32_t kAllDesktops = 0xFFFFFFFFu;

// The fixed identifiers Palvo asks for applications by (the calendar a widget opens, the
// browser a link needs), and the content type whose default application answers each on
// this desktop. Only the file manager is also known by its fixed identifier: its tile
// stands for the desktop's file manager, whatever entry that is. Every other entry keeps
// its own id, so that the launchpad, the start menu and a dropped entry name it as its
// windows do.
struct FixedIdentifier {
    const char* identifier;
    const char* contentType;
};
constexpr FixedIdentifier kFixedIdentifiers[] = {
    { "com.apple.finder", "inode/directory" },
    { "com.apple.iCal", "text/calendar" },
    { "com.apple.mail", "x-scheme-handler/mailto" },
    { "com.apple.Safari", "x-scheme-handler/https" },
    { "com.apple.Preview", "application/pdf" },
    { "com.apple.Music", "audio/mpeg" },
};
constexpr const char* kFileManagerIdentifier = "com.apple.finder";

} // namespace

// --- Queries --------------------------------------------------------------------------------

const X11Window* X11Desktop::window(xcb_window_t id) const
{
    auto it = windows_.constFind(id);
    return it == windows_.constEnd() ? nullptr : &*it;
}

const X11Application* X11Desktop::application(std::int32_t pid) const
{
    for (const auto& application : applications_)
        if (application.pid == pid)
            return &application;
    return nullptr;
}

RunningApplication X11Desktop::runningApplication(const X11Application& application) const
{
    RunningApplication result;
    result.processIdentifier = application.pid;
    result.bundleIdentifier = application.identifier;
    result.localizedName = application.name;
    if (application.entry)
        result.bundleURL = QUrl::fromLocalFile(application.entry->path);
    result.launchDate = application.launchDate;
    result.activationPolicy = application.policy;
    result.isHidden = application.hidden;
    result.isActive = application.active;
    return result;
}

bool X11Desktop::isOnScreen(const X11Window& window) const
{
    return !window.iconic && (window.desktop == kAllDesktops || window.desktop == currentDesktop_);
}

void X11Desktop::followEntries() const
{
    const int generation = entries_->generation();
    if (generation == entriesGeneration_)
        return;
    entriesGeneration_ = generation;
    entryByClass_.clear();
    fixedEntryIds_.clear();
    for (const auto& fixed : kFixedIdentifiers)
        if (auto id = entries_->defaultHandler(QString::fromLatin1(fixed.contentType)))
            fixedEntryIds_.insert(QString::fromLatin1(fixed.identifier), *id);
}

std::optional<DesktopEntry> X11Desktop::entryForClass(const QString& instance, const QString& windowClass) const
{
    std::lock_guard lock(entriesMutex_);
    followEntries();
    const QString key = instance + QLatin1Char('\n') + windowClass;
    auto it = entryByClass_.constFind(key);
    if (it == entryByClass_.constEnd())
        it = entryByClass_.insert(key, entries_->matchWindowClass(instance, windowClass));
    return *it;
}

QString X11Desktop::identifierForEntry(const QString& entryId) const
{
    std::lock_guard lock(entriesMutex_);
    return identifierForEntryLocked(entryId);
}

QString X11Desktop::identifierForEntryLocked(const QString& entryId) const
{
    followEntries();
    const QString fileManager = QString::fromLatin1(kFileManagerIdentifier);
    if (fixedEntryIds_.value(fileManager) == entryId)
        return fileManager;
    return entryId;
}

std::optional<DesktopEntry> X11Desktop::entryForIdentifier(const QString& identifier) const
{
    std::lock_guard lock(entriesMutex_);
    followEntries();
    for (const auto& fixed : kFixedIdentifiers) {
        if (identifier == QLatin1String(fixed.identifier)) {
            auto id = fixedEntryIds_.constFind(identifier);
            return id == fixedEntryIds_.constEnd() ? std::nullopt : entries_->byId(*id);
        }
    }
    // An entry is found by its own id too, even the file manager's: the launchpad lists
    // every entry by its id.
    return entries_->byId(identifier);
}

} // namespace palvo
