#pragma once

#include "settings_window/SettingsPane.h"

#include <QColor>
#include <QString>

#include <optional>

namespace palvo {

class PalvoPreferences;
class DockSettingsService;

// What the appearance panes' controls write, by the id of their row: through the store's own setters. Every value the user sets from the pane is
// marked as the user's, also when it equals the stored value a theme hides, so the
// user's choice always wins. Unknown ids are ignored.
void setAppearanceToggle(PalvoPreferences& prefs, DockSettingsService& dock, const QString& id, bool on);
void setAppearanceChoice(PalvoPreferences& prefs, const QString& id, int choice);
void setAppearanceValue(PalvoPreferences& prefs, DockSettingsService& dock, const QString& id, double value);
// A picked colour: its device RGB, alpha dropped; an invalid colour writes nothing.
void setAppearanceColor(PalvoPreferences& prefs, const QString& id, const QColor& color);
// A chosen image path, or none for "Clear".
void setAppearanceImage(PalvoPreferences& prefs, const QString& id, const std::optional<QString>& path);

using AppearanceResetConfirmation = PaneResetConfirmation;
AppearanceResetConfirmation appearanceResetConfirmation();

} // namespace palvo
