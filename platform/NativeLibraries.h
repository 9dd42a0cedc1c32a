#pragma once

#include <QString>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <memory>

namespace palvo {

// A function of a system library looked up by name and called with its arguments
// as variants; it returns the function's integral result (0 for functions that
// return nothing).
using NativeFunction = std::function<std::int64_t(const QVariantList& arguments)>;

// One opened system library.
class NativeLibrary {
public:
    virtual ~NativeLibrary() = default;
    // The function exported under `symbol`, or an empty function when there is none.
    virtual NativeFunction symbol(const QString& name) const = 0;
};

// Private system libraries opened by path with lazy binding. Callers keep what they
// open for the life of the process.
class NativeLibraries {
public:
    virtual ~NativeLibraries() = default;
    // The library at `path`, or null when it cannot be opened.
    virtual std::shared_ptr<NativeLibrary> open(const QString& path) = 0;
};

} // namespace palvo
