#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace palvo::test {

// Whether the tests run under CI (the environment's CI is true). There every test must
// run: a test that cannot (a tool, library or service missing, permissions that do not
// bind) fails instead of being skipped, so that a green run has checked what it lists.
inline bool underCi()
{
    const QByteArray value = qgetenv("CI").trimmed().toLower();
    return value == "true" || value == "1" || value == "yes" || value == "on";
}

} // namespace palvo::test
