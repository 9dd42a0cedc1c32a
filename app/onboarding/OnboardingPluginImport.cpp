// Compiled into every program that links palvo_onboarding_qml: brings the statically
// linked QML module "Palvo.Onboarding" into the program.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Palvo_OnboardingPlugin)
