#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace palvo {

// What the scripting system reported about a failed script: its error number and
// message, each absent when it gave none.
struct ScriptErrorInfo {
    std::optional<std::int64_t> number;
    std::optional<QString> message;
    bool operator==(const ScriptErrorInfo&) const = default;
};

// The outcome of one script: `compiled` is false when no script object could be made
// from the source at all; otherwise `error` holds the failure of compiling or running
// it, and `result` the script's result as text when it succeeded.
struct ScriptRun {
    bool compiled = true;
    std::optional<ScriptErrorInfo> error;
    QString result;
    bool operator==(const ScriptRun&) const = default;
};

// Error numbers the scripting system reports.
namespace scripting {
// The process may not use assistive access (user-interface scripting).
inline constexpr std::int64_t accessibilityDeniedErrorNumber = 1002;
// The user refused to let this process send Apple Events to the target application.
inline constexpr std::int64_t automationDeniedErrorNumber = -1743;
// The target did not answer in time.
inline constexpr std::int64_t timedOutErrorNumber = -1712;
} // namespace scripting

// Runs script text of the desktop's scripting system. A script never runs on the main
// thread's stack: `run` returns at once and the completion runs later on the main
// thread, exactly once, with the outcome. A script that has not finished after
// `timeoutSeconds` is given up with the timed-out error number. Main thread only.
class Scripting {
public:
    virtual ~Scripting() = default;
    virtual void run(const QString& source, double timeoutSeconds, std::function<void(ScriptRun)> completion) = 0;
};

} // namespace palvo
