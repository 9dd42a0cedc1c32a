#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace palvo {

// The desktop's accessibility bus: the tree of accessible objects (applications, their
// windows, menu bars, menus and menu items) that other applications publish for
// assistive technologies, read and acted on from outside. Palvo clicks other
// applications' menu items through it. Calls ask the application that owns the object
// and wait a short time for its answer. Main thread only.
class AccessibleTree {
public:
    // Whether assistive technologies are turned on for the session, off, or whether the
    // session has no accessibility bus at all.
    enum class BusState { on, off, missing };

    // What an object is, as far as menus go.
    enum class Role { application, window, menuBar, menu, menuItem, other };

    // One object of another application. Copies name the same object; an object that
    // has gone answers nothing (no children, an empty name, no action).
    class Object {
    public:
        Object() = default;
        explicit Object(std::shared_ptr<void> handle)
            : handle_(std::move(handle))
        {
        }
        bool isNull() const { return !handle_; }
        // The implementation's own object.
        void* handle() const { return handle_.get(); }
        bool operator==(const Object& other) const { return handle_.get() == other.handle_.get(); }

    private:
        std::shared_ptr<void> handle_;
    };

    virtual ~AccessibleTree() = default;

    virtual BusState busState() = 0;
    // The application object of the process; none when it has not joined the bus.
    virtual std::optional<Object> application(std::int32_t processIdentifier) = 0;
    virtual QList<Object> children(const Object& object) = 0;
    virtual Role role(const Object& object) = 0;
    // The object's name as the application gives it (a menu's or an item's title).
    virtual QString name(const Object& object) = 0;
    // Whether a window is its application's active one.
    virtual bool isActive(const Object& object) = 0;
    // Carries out the object's default action, a click: a menu opens, an item is chosen.
    // False when the object has no such action or the application refused it.
    virtual bool performDefaultAction(const Object& object) = 0;
};

} // namespace palvo
