#pragma once

#include "tests/support/TestWorld.h"
#include "themes/ThemeManager.h"

#include <optional>

namespace palvo::test {

// A theme insertion of `kind` placed after and/or before an anchor.
inline ThemeLayoutInsertion insertion(const char* kind, std::optional<QString> after, std::optional<QString> before = std::nullopt,
    std::optional<qint64> span = std::nullopt)
{
    return ThemeLayoutInsertion { QString::fromLatin1(kind), std::move(after), std::move(before), span };
}

// Installs a theme with this layout (none: the theme changes nothing of the layout) and
// makes it the active one.
inline void activateThemeWithLayout(std::optional<ThemeLayout> layout)
{
    auto manifest = std::make_shared<ThemeManifest>();
    manifest->id = QStringLiteral("test.theme");
    manifest->name = QStringLiteral("Test");
    manifest->layout = std::move(layout);
    ThemeManager& themes = ThemeManager::shared();
    themes.installedThemes.set({ { manifest->id, InstalledTheme { manifest, QUrl::fromLocalFile(temporaryFolder()), false } } });
    themes.activeThemeID.set(manifest->id);
}

} // namespace palvo::test
