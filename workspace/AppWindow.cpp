/*
 * Builds a window's preview key from its element's hash: a hash of 255 gives "ax:ff".
 */
#include "workspace/AppWindow.h"

namespace palvo {

QString previewIdentifier(const AXElement& element)
{
    return QStringLiteral("ax:") + QString::number(static_cast<qulonglong>(element.hash()), 16);
}

} // namespace palvo
