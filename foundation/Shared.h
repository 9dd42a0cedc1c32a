#pragma once

#include <memory>
#include <typeinfo>

namespace palvo {

// The registry of process-wide service instances. `Type::shared()` creates the one
// instance on first use, on the main thread. Creating one service inside the creation
// of another works (no function-local statics that deadlock on re-entry); a service
// that needs itself while being created is a programming error and aborts.
// Tests reset the registry to start every test from a fresh world; instances are
// destroyed in the reverse order of their creation.
class SharedInstances {
public:
    template <class T>
    static T& get()
    {
        if (void* existing = find(key<T>()))
            return *static_cast<T*>(existing);
        beginCreation(key<T>(), typeid(T));
        T* created = new T();
        finishCreation(key<T>(), Holder(created, [](void* p) { delete static_cast<T*>(p); }));
        return *created;
    }

    // Installs a ready-made instance (a test double or a differently configured service).
    // The instance must exist; `remove` ends one without a replacement.
    template <class T>
    static T& install(std::unique_ptr<T> instance)
    {
        T* raw = instance.release();
        if (!raw)
            missingInstance(typeid(T));
        replace(key<T>(), Holder(raw, [](void* p) { delete static_cast<T*>(p); }));
        return *raw;
    }

    // Destroys the instance, if any; the next `shared()` creates a new one.
    template <class T>
    static void remove()
    {
        replace(key<T>(), Holder(nullptr, [](void*) {}));
    }

    template <class T>
    static bool exists()
    {
        return find(key<T>()) != nullptr;
    }

    static void resetForTesting();

private:
    using Holder = std::unique_ptr<void, void (*)(void*)>;
    // A service's key is the address of a byte of its own: services are looked up at
    // every frame, and a type's name is hashed and compared character by character. The
    // byte is writable, so that no linker folds two of them into one.
    using Key = const void*;
    template <class T>
    struct Tag {
        static inline char byte = 0;
    };
    template <class T>
    static Key key()
    {
        return &Tag<T>::byte;
    }
    static void* find(Key key);
    static void beginCreation(Key key, const std::type_info& type);
    static void finishCreation(Key key, Holder holder);
    // A null holder only removes what is there.
    static void replace(Key key, Holder holder);
    [[noreturn]] static void missingInstance(const std::type_info& type);
};

// Declares `Type::shared()` in a service class. Constructors may stay private.
#define PALVO_SHARED_INSTANCE(Type)                                         \
public:                                                                     \
    static Type& shared() { return ::palvo::SharedInstances::get<Type>(); } \
                                                                            \
private:                                                                    \
    friend class ::palvo::SharedInstances;

} // namespace palvo
