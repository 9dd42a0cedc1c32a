#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

// Tests of what a user may not read or search live in suites whose names end in
// "WithoutPrivileges". Their program's CTest entry leaves them out and a second one runs
// them through tests/support/run-unprivileged, as a user whom file permissions bind even
// when the tests run as root (as CI does).
//
// A test of such a suite begins with this: as root, permissions do not bind and the test
// could not fail, so it skips (and under CI a skip fails).
#define PALVO_REQUIRE_PERMISSIONS_BIND()                                                                    \
    do {                                                                                                  \
        if (::geteuid() == 0)                                                                             \
            GTEST_SKIP() << "file permissions do not bind root: run it through tests/support/run-unprivileged"; \
    } while (false)
