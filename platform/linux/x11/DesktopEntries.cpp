/*
 * Builds an in-memory index of the installed desktop entries from GIO and answers lookups by id,
 * file path and window class from it. The constructor fills the index and subscribes to GIO's
 * change signal, which runs the same reload again. A reload builds fresh tables without the lock
 * and swaps them in under mutex_, so lookups, which lock and return copies, see either the old
 * index or the new one. Finding a default handler and launching ask GIO directly instead of the
 * index. A small GObject subclass carries the startup notification id into a launch.
 */
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "platform/linux/x11/DesktopEntries.h"

#include "foundation/Log.h"
#include "foundation/OutsideFiles.h"
#include "platform/linux/ChildOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace palvo {

namespace {

QString fromUtf8(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

// Ids are kept without the suffix: "org.gnome.TextEditor.desktop" loses its last eight characters.
// Null gives an empty id, which callers take as no entry.
QString idOf(const char* desktopId)
{
    QString id = fromUtf8(desktopId);
    if (id.endsWith(QStringLiteral(".desktop")))
        id.chop(8);
    return id;
}

// Takes over one reference the caller already owns and drops it on scope exit, so early returns
// need no cleanup. It adds no reference of its own, so a borrowed pointer must not be put in it.
template <class T>
struct GObjectRef {
    T* object = nullptr;
    explicit GObjectRef(T* value) : object(value) {}
    ~GObjectRef() { if (object) g_object_unref(object); }
    GObjectRef(const GObjectRef&) = delete;
    GObjectRef& operator=(const GObjectRef&) = delete;
};

// Consumes the error: the text is copied out before g_error_free releases the message, and the
// caller must not touch the error afterwards. A failure that set no error gets the general
// sentence.
QString errorText(GError* error)
{
    const QString text = error ? fromUtf8(error->message) : QStringLiteral("The application could not be started.");
    if (error)
        g_error_free(error);
    return text;
}

// A launch context that hands GIO the launch's startup notification id: GIO puts it in
// the started program's DESKTOP_STARTUP_ID, or in the D-Bus activation's platform data
// for an entry the desktop activates over the bus, so that either ends the notification.
struct PalvoLaunchContext {
    // Must stay the first member: GObject uses one address for the instance and its parent, and
    // the casts below rely on that.
    GAppLaunchContext parent;
    // Owned by the context and freed in launchContextFinalize; null means no notification id.
    char* startupId;
};
struct PalvoLaunchContextClass {
    GAppLaunchContextClass parentClass;
};

// The macro generates the get_type function and the parent_class pointer, and expects the
// class_init and init functions below under exactly these names.
G_DEFINE_TYPE(PalvoLaunchContext, palvo_launch_context, G_TYPE_APP_LAUNCH_CONTEXT)

char* launchContextStartupId(GAppLaunchContext* context, GAppInfo*, GList*)
{
    // GIO frees the string it gets here, so it is handed a copy; g_strdup of null is null, which
    // means no id.
    return g_strdup(reinterpret_cast<PalvoLaunchContext*>(context)->startupId);
}

void launchContextFinalize(GObject* object)
{
    g_free(reinterpret_cast<PalvoLaunchContext*>(object)->startupId);
    // Chaining up comes last, because the parent's finalize releases the rest of the instance.
    G_OBJECT_CLASS(palvo_launch_context_parent_class)->finalize(object);
}

void palvo_launch_context_class_init(PalvoLaunchContextClass* type)
{
    G_OBJECT_CLASS(type)->finalize = launchContextFinalize;
    G_APP_LAUNCH_CONTEXT_CLASS(type)->get_startup_notify_id = launchContextStartupId;
}

void palvo_launch_context_init(PalvoLaunchContext* context) { context->startupId = nullptr; }

} // namespace

DesktopEntries::DesktopEntries()
{
    reload();
    GAppInfoMonitor* monitor = g_app_info_monitor_get();
    monitor_ = monitor;
    handler_ = g_signal_connect(monitor, "changed", G_CALLBACK(+[](GAppInfoMonitor*, gpointer self) { static_cast<DesktopEntries*>(self)->reload(); }), this);
}

DesktopEntries::~DesktopEntries()
{
    if (monitor_) {
        // Disconnect before dropping the reference: others may keep the monitor alive, and a later
        // change would then call reload on a destroyed object.
        g_signal_handler_disconnect(monitor_, handler_);
        g_object_unref(monitor_);
    }
}

void DesktopEntries::reload()
{
    QHash<QString, DesktopEntry> entries;
    QHash<QString, QString> paths;
    GList* all = g_app_info_get_all();
    for (GList* item = all; item; item = item->next) {
        auto* info = G_APP_INFO(item->data);
        if (!G_IS_DESKTOP_APP_INFO(info))
            continue;
        auto* desktop = G_DESKTOP_APP_INFO(info);
        DesktopEntry entry;
        entry.id = idOf(g_app_info_get_id(info));
        if (entry.id.isEmpty())
            continue;
        entry.name = fromUtf8(g_app_info_get_name(info));
        entry.path = fromUtf8(g_desktop_app_info_get_filename(desktop));
        entry.startupWMClass = fromUtf8(g_desktop_app_info_get_startup_wm_class(desktop));
        // Only the base name is kept, so "/usr/bin/gnome-control-center" becomes
        // "gnome-control-center", the form settingsApp and matchWindowClass compare with.
        entry.executable = QFileInfo(fromUtf8(g_app_info_get_executable(info))).fileName();
        entry.startupNotify = g_desktop_app_info_get_boolean(desktop, "StartupNotify");
        if (GIcon* icon = g_app_info_get_icon(info)) {
            if (G_IS_THEMED_ICON(icon)) {
                // A themed icon lists its names in order of preference, so the first is taken. An
                // icon of neither kind leaves the field empty.
                const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
                if (names && names[0])
                    entry.icon = fromUtf8(names[0]);
            } else if (G_IS_FILE_ICON(icon)) {
                if (char* path = g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon)))) {
                    entry.icon = fromUtf8(path);
                    g_free(path);
                }
            }
        }
        // No application is named by a book: an entry with a text beyond the bound is
        // left out whole rather than carried through every list and menu.
        if (const qsizetype longest = std::max({ entry.name.size(), entry.icon.size(), entry.startupWMClass.size(), entry.executable.size() });
            longest > maximumTextLength) {
            Logger(QStringLiteral("DesktopEntries")).error(QStringLiteral("Left out the desktop entry %1: a text of %2 characters, more than %3")
                                                              .arg(entry.id.left(maximumTextLength)).arg(longest).arg(maximumTextLength));
            continue;
        }
        // Both tables are filled only after the checks above, so idByPath_ never names an id that
        // byId_ lacks; byPath relies on this.
        if (!entry.path.isEmpty())
            paths.insert(QFileInfo(entry.path).absoluteFilePath(), entry.id);
        entries.insert(entry.id, entry);
    }
    // The list and a reference on each element belong to the caller, so both are released here;
    // the entries hold only copied strings.
    g_list_free_full(all, g_object_unref);
    // Only the swap is locked, so lookups do not wait while GIO reads. The count rises under the
    // same lock: whoever sees the new number and then looks up gets tables at least that recent.
    std::lock_guard lock(mutex_);
    byId_ = std::move(entries);
    idByPath_ = std::move(paths);
    ++generation_;
}

std::optional<DesktopEntry> DesktopEntries::byId(const QString& id) const
{
    std::lock_guard lock(mutex_);
    auto it = byId_.constFind(id);
    if (it == byId_.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<DesktopEntry> DesktopEntries::byPath(const QString& path) const
{
    std::lock_guard lock(mutex_);
    // The path is made absolute the same way as in reload, or equal files would miss each other.
    auto it = idByPath_.constFind(QFileInfo(path).absoluteFilePath());
    if (it == idByPath_.constEnd())
        return std::nullopt;
    return byId_.value(*it);
}

std::optional<DesktopEntry> DesktopEntries::matchWindowClass(const QString& instance, const QString& windowClass) const
{
    if (instance.isEmpty() && windowClass.isEmpty())
        return std::nullopt;
    const auto same = [&](const QString& candidate) {
        // The empty check keeps an entry without a window class or program from matching a window
        // that has only one of its two names set.
        return !candidate.isEmpty()
            && (candidate.compare(windowClass, Qt::CaseInsensitive) == 0 || candidate.compare(instance, Qt::CaseInsensitive) == 0);
    };
    std::lock_guard lock(mutex_);
    // Stronger evidence first, so an entry that names the class wins over one whose
    // program merely shares the name. Ties go to the smallest id, so the answer is stable.
    const std::function<QString(const DesktopEntry&)> keys[] = {
        [](const DesktopEntry& e) { return e.startupWMClass; },
        [](const DesktopEntry& e) { return e.id; },
        [](const DesktopEntry& e) { return e.id.section(QLatin1Char('.'), -1); },
        [](const DesktopEntry& e) { return e.executable; },
    };
    // Each key is tried over all entries before the next one. For the class "nautilus", an entry
    // "org.gnome.Nautilus" without StartupWMClass fails the first two passes and matches in the
    // third, where the id's last part is "Nautilus".
    for (const auto& key : keys) {
        const DesktopEntry* best = nullptr;
        for (const auto& entry : byId_)
            if (same(key(entry)) && (!best || entry.id < best->id))
                best = &entry;
        if (best)
            return *best;
    }
    return std::nullopt;
}

std::optional<QString> DesktopEntries::defaultHandler(const QString& contentType) const
{
    // FALSE also accepts a handler that takes only file paths and no URIs.
    GAppInfo* info = g_app_info_get_default_for_type(contentType.toUtf8().constData(), FALSE);
    if (!info)
        return std::nullopt;
    GObjectRef<GAppInfo> ref(info);
    const QString id = idOf(g_app_info_get_id(info));
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

std::optional<DesktopEntry> DesktopEntries::settingsApp() const
{
    // Each program's entry under the ids its desktop has given it over the years; an
    // entry of that id that starts another program is not the settings app.
    static const std::pair<const char*, const char*> known[] = {
        { "org.gnome.Settings", "gnome-control-center" }, { "gnome-control-center", "gnome-control-center" },
        { "org.kde.systemsettings", "systemsettings" }, { "systemsettings", "systemsettings" }, { "systemsettings", "systemsettings5" },
        { "org.xfce.settings.manager", "xfce4-settings-manager" }, { "xfce-settings-manager", "xfce4-settings-manager" },
    };
    std::lock_guard lock(mutex_);
    // The table's order decides when several are installed. An id may stand in two rows, one for
    // each program name its entry may start.
    for (const auto& [id, program] : known) {
        auto it = byId_.constFind(QString::fromLatin1(id));
        if (it != byId_.constEnd() && it->executable == QLatin1String(program))
            return *it;
    }
    return std::nullopt;
}

std::optional<QString> DesktopEntries::launch(const QString& id, const QList<QUrl>& urls, const QByteArray& startupId) const
{
    GDesktopAppInfo* info = g_desktop_app_info_new((id + QStringLiteral(".desktop")).toUtf8().constData());
    if (!info)
        return QStringLiteral("The application can’t be opened because it can’t be found.");
    GObjectRef<GDesktopAppInfo> ref(info);
    GList* list = nullptr;
    QList<QByteArray> keep;
    for (const auto& url : urls) {
        // The GList stores bare pointers, so the encoded bytes live in keep until the launch is
        // over. Growing keep moves the QByteArray objects but not their heap data, so pointers
        // taken earlier stay valid.
        keep.append(url.toEncoded());
        list = g_list_append(list, keep.last().data());
    }
    auto* palvoContext = static_cast<PalvoLaunchContext*>(g_object_new(palvo_launch_context_get_type(), nullptr));
    // Set before the launch, since GIO asks the context for the id while launching. The context
    // owns this copy.
    if (!startupId.isEmpty())
        palvoContext->startupId = g_strdup(startupId.constData());
    GAppLaunchContext* context = G_APP_LAUNCH_CONTEXT(palvoContext);
    GObjectRef<GAppLaunchContext> contextRef(context);
    GError* error = nullptr;
    // As the desktop's own menus start it: GIO expands the field codes into the program's
    // own arguments, runs it in the entry's Path, in a terminal for Terminal=true, or asks
    // the application over D-Bus when it is DBusActivatable; nothing goes through a shell.
    const gboolean launched = ChildOutput::launch(G_APP_INFO(info), list, context, &error);
    // Frees the list nodes only; the strings belong to keep.
    g_list_free(list);
    if (!launched)
        return errorText(error);
    return std::nullopt;
}

std::optional<QString> DesktopEntries::openWithDefault(const QUrl& url) { return ChildOutput::openWithDefault(url); }

} // namespace palvo
