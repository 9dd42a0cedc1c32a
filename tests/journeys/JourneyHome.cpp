/*
 * Builds the home folder that the journey's Palvo starts in, purely by writing files. The small
 * JSON builders make one dock item each, the two list functions gather them into arrays, and these
 * are encoded as base64 data elements inside a property list. The same lists serve the first setup
 * and any later rewrite of the preferences, so each identifier must stay in step with the tile
 * constants in the header.
 */
#include "tests/journeys/JourneyHome.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace palvo::journey {

namespace {

// Makes missing parent folders first, so callers can name a path several levels deep. An existing
// file is replaced whole, not appended to.
void write(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

QJsonObject item(const QString& id, const QString& kind)
{
    return { { "id", id }, { "kind", kind }, { "hiddenWidgetOwnerBundleIdentifiers", QJsonArray() } };
}

// The identifier gains an "app:" prefix: "debian-xterm" is stored as "app:debian-xterm", and the
// steps find its tile as "pinned:app:debian-xterm".
QJsonObject pinnedApp(const QString& bundleIdentifier)
{
    QJsonObject app = item("app:" + bundleIdentifier, "app");
    app.insert("bundleIdentifier", bundleIdentifier);
    app.insert("folderBundleIdentifiers", QJsonArray());
    return app;
}

QJsonObject pinned(const QString& id, const QString& kind)
{
    QJsonObject object = item(id, kind);
    object.insert("folderBundleIdentifiers", QJsonArray());
    return object;
}

// Base64 has no "<" or "&", so the JSON needs no XML escaping. An empty array, "[]", becomes
// <data>W10=</data>.
QByteArray dataElement(const QJsonArray& array)
{
    return "<data>" + QJsonDocument(array).toJson(QJsonDocument::Compact).toBase64() + "</data>";
}

} // namespace

QJsonArray journeyPinnedItems()
{
    QJsonObject status = pinned("custom:system-status", "widget");
    status.insert("widgetKind", "systemStatus");
    status.insert("widgetOwnerBundleIdentifier", "verinalt.Palvo.system-status");
    status.insert("widgetSpan", 2);
    return { pinned("custom:launchpad", "launchpad"), pinned("custom:start-menu", "startMenu"), pinnedApp("org.xfce.mousepad"),
        pinnedApp("debian-xterm"), status };
}

QJsonArray journeyTrailingItems(const QString& home)
{
    QJsonObject documents = item("custom:documents", "folder");
    // Fully encoded, so a space in the home's path is stored as %20.
    documents.insert("folderURL", QUrl::fromLocalFile(home + "/Documents").toString(QUrl::FullyEncoded));
    documents.insert("folderDisplayName", "Documents");
    documents.insert("folderDisplayMode", "contents");
    documents.insert("folderContentViewMode", "fan");
    documents.insert("folderSortMode", "name");
    return { documents, item("trash", "trash") };
}

void prepareHome(const QString& home)
{
    // Must come before the pictures are saved below: QImage::save creates no folders.
    for (const char* folder : { "Desktop", "Documents", "Downloads", "Music", "Pictures", "Videos", "Documents/Projects", ".local/share/Trash/files",
             ".local/share/Trash/info" })
        QDir().mkpath(home + "/" + folder);
    write(home + "/Documents/notes.txt", "Things to do\n");
    write(home + "/Documents/budget.csv", "month,amount\nJanuary,12\n");
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    picture.save(home + "/Documents/holiday.png");
    picture.save(home + "/Pictures/holiday.png");
    // Something thrown away earlier, as the file manager leaves it in the Trash.
    write(home + "/.local/share/Trash/files/old draft.txt", "An old draft\n");
    // The Trash pairs the two by name: the info file is the trashed file's name plus ".trashinfo".
    // The slash is exempt from encoding, so the path ends in "/Documents/old%20draft.txt".
    write(home + "/.local/share/Trash/info/old draft.txt.trashinfo",
        "[Trash Info]\nPath=" + QUrl::toPercentEncoding(home + "/Documents/old draft.txt", "/") + "\nDeletionDate=2026-12-01T10:00:00\n");

    // $HOME is written literally, for the readers of this file to expand.
    write(home + "/.config/user-dirs.dirs",
        "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
        "XDG_MUSIC_DIR=\"$HOME/Music\"\nXDG_PICTURES_DIR=\"$HOME/Pictures\"\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\n");
    // Folders open in the file manager, as on an Xfce desktop.
    write(home + "/.config/mimeapps.list", "[Default Applications]\ninode/directory=thunar.desktop\n");

    writeDockPreferences(home, journeyPinnedItems(), journeyTrailingItems(home));
}

void writeDockPreferences(const QString& home, const QJsonArray& pinned, const QJsonArray& trailing)
{
    // The whole file is replaced, so a preference stored earlier under another key is gone
    // afterwards.
    write(home + "/.config/palvo/preferences/verinalt.Palvo.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n"
        "<key>palvo.initialOnboardingCompleted</key><true/>\n"
        "<key>palvo.pinnedItems</key>"
            + dataElement(pinned) + "\n<key>palvo.trailingItems</key>" + dataElement(trailing) + "\n</dict>\n</plist>\n");
}

} // namespace palvo::journey
