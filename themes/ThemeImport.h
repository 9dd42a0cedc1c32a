#pragma once

#include "themes/ThemeErrors.h"
#include "themes/ThemeManifest.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace palvo {

class ThemeManager;

// Why a theme package could not be imported.
class ThemeImportError : public ThemeOperationError {
public:
    enum class Kind { extractionFailed, invalidManifest, invalidID, missingManifest };

    // The archive could not be unpacked, or was refused as unsafe; `detail` says why.
    static ThemeImportError extractionFailed(int status, const QString& detail);
    static ThemeImportError invalidManifest(const QString& decodingDescription);
    static ThemeImportError invalidID(const QString& id);
    static ThemeImportError missingManifest();

    Kind kind() const { return kind_; }

private:
    ThemeImportError(Kind kind, const QString& description)
        : ThemeOperationError(description)
        , kind_(kind)
    {
    }
    Kind kind_;
};

// 1 to 128 characters of "a-z A-Z 0-9 . _ -", not beginning with ".".
bool isValidThemeID(const QString& id);

// The text of a failed archive step: "<lead> (exit <status>)", the trimmed detail in
// parentheses when there is one, and a full stop.
QString archiveFailureDescription(const QString& lead, int status, const QString& detail);

// A fresh work folder for a theme's import or export (`purpose`), in the temporary
// folder: "palvo-theme-<purpose>-<process id>-<uuid>" (not made yet). The work folders of
// the same purpose that a Palvo left when it was killed mid-way (its process is gone)
// are removed first; those of a running one, and of another user, are left alone.
QString newThemeWorkFolder(const QString& purpose);

// A package unpacked into its work folder and checked, not yet installed.
struct UnpackedThemePackage {
    QString workFolder;
    QString themeFolder;
    ThemeManifest manifest;
};

// Unpacks a theme package (a zip archive, whatever its name) into a fresh work folder in
// the temporary folder and checks it: one folder with "theme.json" or "theme.json" at the
// top, a manifest that decodes, a valid id. Touches no shared state, so it may run off
// the main thread. Throws ThemeImportError, or ThemeFileError when the work folder cannot
// be made; on failure the work folder is gone.
UnpackedThemePackage unpackThemePackage(const QString& packagePath);

// Installs an unpacked package into the user themes folder, replacing an installed theme
// of the same id (the old folder is moved aside and put back if the new one cannot take
// its place), rescans, and makes the theme active again when it was. The work folder is
// removed in every case. Throws ThemeFileError. Main thread.
ThemeManifest installUnpackedTheme(ThemeManager& manager, const UnpackedThemePackage& package);

// Both steps at once, on the calling (main) thread.
ThemeManifest importTheme(ThemeManager& manager, const QString& packagePath);

// The result of an import run in the background: the manifest, or the error.
struct ThemeImportOutcome {
    std::optional<ThemeManifest> manifest;
    std::exception_ptr error;
    // The error's text for the user; empty on success.
    QString errorDescription() const;
};

// Unpacks and checks the package on a background queue, then installs it on the main
// thread and hands the outcome to `completion` there.
void importThemeInBackground(const QString& packagePath, std::function<void(ThemeImportOutcome)> completion);

} // namespace palvo
