#pragma once

#include "themes/ThemeErrors.h"
#include "themes/ThemeManifest.h"

#include <QString>

#include <map>
#include <optional>
#include <set>

namespace palvo {

// Why the current look could not be exported.
class ThemeExportError : public ThemeOperationError {
public:
    enum class Kind { invalidName, archiveFailed };

    static ThemeExportError invalidName(const QString& name);
    static ThemeExportError archiveFailed(int status, const QString& detail);

    Kind kind() const { return kind_; }

private:
    ThemeExportError(Kind kind, const QString& description)
        : ThemeOperationError(description)
        , kind_(kind)
    {
    }
    Kind kind_;
};

// A theme id from a display name: lower-cased; letters a-z and digits kept, a blank or
// tab becomes one "-" (none right after a "-"), "-", "." and "_" kept, everything else
// dropped; then "-", "." and "_" trimmed from both ends. None when nothing is left.
std::optional<QString> themeIDFromName(const QString& name);

// Copies the images of one export into its "assets" folder, each once, under a file name
// not yet taken in this export (photo.png, photo-1.png, ...).
class AssetCopier {
public:
    explicit AssetCopier(QString assetsDir) : assetsDir_(std::move(assetsDir)) {}

    // "assets/<file name>" of the copy, none without a source or when the copy fails.
    std::optional<QString> copyAsset(const std::optional<QString>& sourcePath);
    // Copies `sourcePath` under the fixed `fileName`, unless that name is taken.
    void copyNamedAsset(const QString& sourcePath, const QString& fileName);

private:
    QString uniqueDestination(const QString& sourcePath) const;

    QString assetsDir_;
    std::map<QString, QString> copiedRelativePaths_;
    std::set<QString> usedNames_;
};

// The look the dock shows now (the user's settings over the active theme) as a manifest
// named `name` with the id `id`; its images are copied through `copier`. The author is
// written only when one is given: the package is meant for sharing, so nothing personal
// goes into it unasked.
ThemeManifest makeExportManifest(const QString& id, const QString& name, const std::optional<QString>& author,
    AssetCopier& copier);

// Writes the current look as a theme package to `destinationPath` and returns that path.
// The package is written to a temporary file beside the destination and renamed over it,
// so an existing file is replaced only by a complete package. Reads the settings and the
// active theme and changes neither. Throws ThemeExportError or ThemeFileError. Main thread.
QString exportTheme(const QString& name, const QString& destinationPath, const std::optional<QString>& author = std::nullopt);

} // namespace palvo
