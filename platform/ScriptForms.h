#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace palvo {

// The few script forms Palvo itself writes for Finder, recognised by the desktops that
// carry them out with their own means instead of a scripting system.
struct FinderScriptForm {
    enum class Kind { reveal, openFolder, countWindows, openTrash, emptyTrash };
    Kind kind = Kind::countWindows;
    QString path; // reveal and openFolder: the item's path, escapes resolved
};

// The Finder command a script stands for, when it is exactly one of Palvo's forms.
std::optional<FinderScriptForm> recogniseFinderScript(const QString& source);
bool isSystemEventsProbe(const QString& source);

// Reads a script string literal whose opening quote stands just before `pos`: its text
// with the escapes resolved, and the position after its closing quote. None when the
// literal never closes.
std::optional<std::pair<QString, qsizetype>> readScriptStringLiteral(const QString& text, qsizetype pos);

} // namespace palvo
