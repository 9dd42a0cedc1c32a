// The test framework's headers, on top of cmake/pch/PalvoPrecompiled.h, for the test programs.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#if __has_include(<QTest>)
#include <QSignalSpy>
#include <QTest>
#endif
