#pragma once

#include "foundation/PropertyList.h"

#include <ostream>

namespace palvo {

// Failure messages show property-list values as XML.
inline void PrintTo(const PlistValue& value, std::ostream* out)
{
    *out << (value.isValid() ? plist::toXml(value).toStdString() : std::string("<no value>"));
}

} // namespace palvo
