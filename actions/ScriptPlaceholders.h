#pragma once

#include "actions/CatalogModel.h"

#include <QString>
#include <QStringList>

namespace palvo {

// The placeholders of a catalog script: two opening braces, a name of letters, digits
// and underscores, two closing braces. Text in double braces holding any other
// character is no placeholder and stays as it is.
namespace placeholders {

// The names of the placeholders in order of appearance, repeats included.
QStringList names(const QString& script);

// The names (each once, sorted by code point) of placeholders that do not stand inside
// a double-quoted string literal of the script: outside text put there would become
// code. Comments ("--" and "#" to the end of the line, "(*" to "*)") count as outside.
QStringList namesOutsideStrings(const QString& script);

// Replaces every placeholder of a key listed in `inputs` with the context's value for
// that key, escaped for a script string, in one pass over the original text: text that
// an inserted value brings along is never read as a placeholder. Placeholders of keys
// that `inputs` does not list stay as they are.
QString fill(const QString& script, const QList<CatalogInputKey>& inputs, const CatalogActionContext& context);

} // namespace placeholders

} // namespace palvo
