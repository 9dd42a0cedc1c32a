/*
 * Switches an in-memory status; both calls succeed and ignore the error argument.
 */
#include "platform/sim/SimLoginItem.h"

namespace palvo {

bool SimLoginItem::registerItem(QString*)
{
    status_ = LoginItemStatus::enabled;
    return true;
}

bool SimLoginItem::unregisterItem(QString*)
{
    status_ = LoginItemStatus::notRegistered;
    return true;
}

} // namespace palvo
