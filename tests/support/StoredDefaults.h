#pragma once

#include "foundation/PropertyList.h"
#include "foundation/UserDefaults.h"
#include "tests/support/TestWorld.h"

#include <QString>

namespace palvo::test {

inline QString appDomain() { return QString::fromLatin1(kApplicationDomain); }

// Puts values into the application's stored domain before anything reads it.
inline void storeDefaults(PlistValue::Dictionary values) { defaultsStorage().setDomain(appDomain(), std::move(values)); }

// What the application's domain holds on disk after every pending change was written.
inline PlistValue::Dictionary storedDefaults()
{
    UserDefaults::standard().synchronize();
    return defaultsStorage().stored(appDomain());
}
inline PlistValue storedValue(const QString& key)
{
    const auto values = storedDefaults();
    const auto it = values.find(key);
    return it == values.end() ? PlistValue() : it->second;
}
// How many times the application's domain was written (pending changes first).
inline int writeCount()
{
    UserDefaults::standard().synchronize();
    return defaultsStorage().saveCount(appDomain());
}

} // namespace palvo::test
