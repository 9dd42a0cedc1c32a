/*
 * Tries the installed Workspace first and falls back to an informational alert, returning false in
 * that case.
 */
#include "platform/WebPages.h"

#include "foundation/Localization.h"
#include "platform/Alerts.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"

namespace palvo {

bool openWebPage(const QUrl& url)
{
    auto workspace = Platform::find<Workspace>();
    // A missing workspace and a refused open both lead to the alert.
    if (workspace && workspace->openURL(url))
        return true;
    Alert alert;
    alert.messageText = localized("No web browser is installed");
    // Only the host is shown, which keeps a long path or query out of the text.
    alert.informativeText = localized("Palvo can't open %1 without one. Install a web browser to open web pages from the dock.").arg(url.host());
    alert.buttons = { localized("OK") };
    alert.style = AlertStyle::informational;
    presentAlert(std::move(alert));
    return false;
}

} // namespace palvo
