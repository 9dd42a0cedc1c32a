// Compiled into every program that links palvo_window_previews_qml: brings the statically
// linked QML module "Palvo.WindowPreviews" into the program.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Palvo_WindowPreviewsPlugin)
