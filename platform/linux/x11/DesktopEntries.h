#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <atomic>
#include <mutex>
#include <optional>

namespace palvo {

// One installed application of this desktop: a desktop entry. Its id (the file name
// without ".desktop", e.g. "org.gnome.TextEditor") stands where the system names an
// application by bundle identifier.
struct DesktopEntry {
    QString id;
    QString name;
    QString path;           // the entry's file
    QString startupWMClass; // the window class its windows carry, when the entry says
    QString executable;     // the base name of the program it starts
    QString icon;           // an icon name of the theme, or an absolute path
    bool startupNotify = false; // the program ends the launch's startup notification itself
    bool operator==(const DesktopEntry&) const = default;
};

// The desktop entries GIO knows, the default applications of content types, and
// launching an entry (GIO expands the field codes and starts the program itself, never
// through a shell). Lookups are safe from any thread.
class DesktopEntries {
public:
    // An entry whose name, icon, window class or program is longer than this is left out.
    static constexpr qsizetype maximumTextLength = 1024;

    // Reads the entries, and again whenever GIO sees applications installed or removed
    // (while the GLib main context runs, as Qt's event loop does here).
    DesktopEntries();
    ~DesktopEntries();
    DesktopEntries(const DesktopEntries&) = delete;
    DesktopEntries& operator=(const DesktopEntries&) = delete;

    void reload();
    // Counts the readings, so that caches built on the entries know when to start over.
    int generation() const { return generation_.load(); }

    std::optional<DesktopEntry> byId(const QString& id) const;
    std::optional<DesktopEntry> byPath(const QString& path) const;
    // The entry whose windows carry this class: the entry's StartupWMClass, then its id
    // or the id's last dotted part, then its program's name (compared without case).
    std::optional<DesktopEntry> matchWindowClass(const QString& instance, const QString& windowClass) const;
    // The id of the default application of a content type ("inode/directory"), if any.
    std::optional<QString> defaultHandler(const QString& contentType) const;
    // The desktop's settings app: the entry of GNOME's, KDE's or Xfce's settings program
    // (gnome-control-center, systemsettings, xfce4-settings-manager), the first of them
    // installed.
    std::optional<DesktopEntry> settingsApp() const;

    // Starts the entry with the given files or addresses; the error's text on failure.
    // A startup notification id, when given, reaches the program as DESKTOP_STARTUP_ID.
    std::optional<QString> launch(const QString& id, const QList<QUrl>& urls, const QByteArray& startupId = {}) const;
    // Opens an address or file with its default handler; the error's text on failure.
    static std::optional<QString> openWithDefault(const QUrl& url);

private:
    mutable std::mutex mutex_;
    std::atomic<int> generation_ { 0 };
    void* monitor_ = nullptr;
    unsigned long handler_ = 0;
    QHash<QString, DesktopEntry> byId_;
    QHash<QString, QString> idByPath_;
};

} // namespace palvo
