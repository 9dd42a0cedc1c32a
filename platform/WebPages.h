#pragma once

#include <QUrl>

namespace palvo {

// Opens a web page in the desktop's browser. Where nothing can open it, the user is
// told what is missing ("No web browser is installed") rather than left with a button
// that does nothing. True when the page was handed to a browser.
bool openWebPage(const QUrl& url);

} // namespace palvo
