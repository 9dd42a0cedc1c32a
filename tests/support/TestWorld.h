#pragma once

#include "foundation/ManualRunLoop.h"
#include "foundation/UserDefaults.h"

#include <QString>

namespace palvo::test {

// Every test starts from a fresh world: a new manual run loop (virtual time), empty
// in-memory user defaults, no shared instances and no platform implementations, and
// file paths inside a temporary folder of its own.
ManualRunLoop& runLoop();
MemoryDefaultsStorage& defaultsStorage();
// A temporary folder that lives for the current test.
QString temporaryFolder();

// Shorthands.
inline int runUntilIdle() { return runLoop().runUntilIdle(); }
inline void advance(double seconds) { runLoop().advance(seconds); }

} // namespace palvo::test
