// Brings the input-shape QML module into a program that links it statically.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Palvo_InputShapePlugin)
