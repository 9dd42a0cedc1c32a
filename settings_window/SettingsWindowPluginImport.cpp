// Compiled into every program that links palvo_settings_window_qml: brings the
// statically linked QML module "Palvo.SettingsWindow" into the program.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Palvo_SettingsWindowPlugin)
