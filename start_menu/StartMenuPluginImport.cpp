// Compiled into every program that links palvo_start_menu_qml: brings the statically
// linked QML module "Palvo.StartMenu" into the program.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Palvo_StartMenuPlugin)
