#pragma once

#include <QString>

namespace palvo {

// The name the file manager shows for a path: its last component, with the ".app"
// extension of an application bundle hidden; the path itself when it has no last
// component ("/"). An application's desktop entry shows its name ("Name=", in the
// user's language where the entry has it).
QString displayNameAtPath(const QString& path);

} // namespace palvo
