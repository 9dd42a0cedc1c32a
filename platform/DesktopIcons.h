#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace palvo {

// The pictures a desktop draws for applications and files: its icon theme (an icon by
// name, a file by its content type, a folder by the special folder it is) and the
// thumbnails its file manager cached. Installed where the desktop has them; without it
// the workspace's own icons are all there is. Every call is safe from any thread, and
// each picture is looked up once per name (or content type) and size.
class DesktopIcons {
public:
    virtual ~DesktopIcons() = default;

    // The picture an icon name stands for (a desktop entry's Icon=: a name of the theme,
    // with or without an image file's extension, or an absolute path), about `pixelSize`
    // pixels on its longer side; null when the desktop has no such picture.
    virtual QImage namedIcon(const QString& icon, int pixelSize) const = 0;
    // The desktop's picture of an application that has none of its own.
    virtual QImage genericApplicationIcon(int pixelSize) const = 0;
    // The picture of the file or folder at `path`: its content type's icon, a folder's
    // (a special folder's own) icon; a generic document for a path that does not exist.
    // Always an image.
    virtual QImage fileIcon(const QString& path, int pixelSize) const = 0;
    // The thumbnail the desktop keeps for the file at `path`, when it has one made since
    // the file last changed, at least `pixelSize` pixels when there is such a size (else
    // the largest there is).
    virtual std::optional<QImage> thumbnail(const QString& path, int pixelSize) const = 0;
};

} // namespace palvo
