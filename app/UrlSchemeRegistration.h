#pragma once

#include "platform/linux/SessionProgram.h"

#include <QString>

namespace palvo {

// Makes Palvo the desktop's handler of "palvo:" URLs, as xdg-mime does: a desktop entry
// "verinalt.Palvo-url-handler.desktop" in `<dataHome>/applications` with the MIME type
// x-scheme-handler/palvo, and the default for that type in `<configHome>/mimeapps.list`.
// The entry starts the program `program` chooses for it (an installed Palvo, or the one it
// started before while that still exists). Writes only what differs; keeps every other
// line of mimeapps.list. Returns whether the handler is registered. Only for the user's
// own session (never the demo or a test).
bool registerUrlScheme(const SessionProgram& program, const QString& dataHome = {}, const QString& configHome = {});

// The id of that desktop entry (the file name without ".desktop"): the name Palvo goes
// by where a desktop service asks which application is calling.
QString palvoDesktopEntryId();

} // namespace palvo
