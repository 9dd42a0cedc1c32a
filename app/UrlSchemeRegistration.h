#pragma once

#include <QString>

namespace palvo {

// Makes Palvo the desktop's handler of "palvo:" URLs, as xdg-mime does: a desktop entry
// "verinalt.Palvo-url-handler.desktop" in `<dataHome>/applications` with the MIME type
// x-scheme-handler/palvo, and the default for that type in `<configHome>/mimeapps.list`.
// Writes only what differs; keeps every other line of mimeapps.list. Returns whether the
// handler is registered. Only for the user's own session (never the demo or a test).
bool registerUrlScheme(const QString& programPath, const QString& dataHome = {}, const QString& configHome = {});

// The id of that desktop entry (the file name without ".desktop"): the name Palvo goes
// by where a desktop service asks which application is calling.
QString palvoDesktopEntryId();

// The Exec value for a program path, quoted as desktop entries require.
QString desktopEntryExec(const QString& programPath);

} // namespace palvo
