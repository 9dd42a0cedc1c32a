#pragma once

#include <QImage>

namespace palvo {

// Pictures drawn for what no desktop supplies a picture of, square, `size` pixels on a
// side. Drawn on QImage only, so any thread may draw them.
namespace GenericIcons {

// A folder (a tab and its body) or a document (a page with lines of text).
QImage fileSystemItem(bool folder, int size);
// An application without a picture of its own: a plain rounded square.
QImage application(int size);

} // namespace GenericIcons

} // namespace palvo
