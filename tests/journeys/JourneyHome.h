#pragma once

#include <QJsonArray>
#include <QString>

namespace palvo::journey {

// The tiles the journey's user keeps in the dock, by tile identifier.
namespace tiles {
inline const QString fileManager = QStringLiteral("pinned:com.apple.finder");
inline const QString launchpad = QStringLiteral("pinned:custom:launchpad");
inline const QString startMenu = QStringLiteral("pinned:custom:start-menu");
inline const QString editor = QStringLiteral("pinned:app:org.xfce.mousepad");
inline const QString terminal = QStringLiteral("pinned:app:debian-xterm");
inline const QString systemStatus = QStringLiteral("pinned:custom:system-status");
inline const QString documents = QStringLiteral("trailing:custom:documents");
inline const QString trash = QStringLiteral("trailing:trash");
inline const QString trailingDivider = QStringLiteral("divider:trailing");
} // namespace tiles

// The file manager of the journey's desktop (the default for folders) by the name its
// desktop entry gives it: Palvo's texts name it so ("Open in Thunar File Manager").
inline const QString fileManagerName = QStringLiteral("Thunar File Manager");

// The home of a user who has used Palvo a little: a few documents, the desktop's user
// folders, the file manager as the default for folders, and a dock with applications, a
// launchpad and a start menu, a widget, the Documents folder and the Trash. Written
// before Palvo starts, as files another program (or an earlier Palvo) left.
void prepareHome(const QString& home);

// The stored items as Palvo keeps them (the keys of its preferences file).
QJsonArray journeyPinnedItems();
QJsonArray journeyTrailingItems(const QString& home);
// Palvo's preferences file holding these items (onboarding done), as Palvo reads it at
// its start.
void writeDockPreferences(const QString& home, const QJsonArray& pinned, const QJsonArray& trailing);

} // namespace palvo::journey
