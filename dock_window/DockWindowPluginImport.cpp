// Compiled into every program that links palvo_dock_window_qml: brings the statically
// linked QML module "Palvo.DockWindow" into the program.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Palvo_DockWindowPlugin)
