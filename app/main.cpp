#include "dock_window/DockWindowStartup.h"
#include "dock_window/MainWindowController.h"
#include "foundation/QtRunLoop.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Palvo"));
    QApplication::setOrganizationDomain(QStringLiteral("verinalt"));
    auto loop = std::make_shared<palvo::QtRunLoop>();
    palvo::RunLoop::install(loop);
    auto dock = palvo::showDockWindow();
    const int status = QApplication::exec();
    dock.reset();
    palvo::UserDefaults::synchronizeAll();
    palvo::RunLoop::install(nullptr); // the loop is a QObject: it must go before the application
    return status;
}
