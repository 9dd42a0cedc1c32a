#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeindex>
#include <typeinfo>

namespace palvo {

// Everything Palvo asks of the operating system goes through an interface in this
// folder, named after its role. The composition root installs one implementation of
// each before first use: the simulated desktop (platform/sim) in tests, the snapshot
// tool and the demo, real implementations (platform/linux) where this desktop has
// a direct analog.
//
//   Platform::install<WindowServer>(std::make_shared<SimWindowServer>(desktop));
//   Platform::get<WindowServer>().windowList();
class Platform {
public:
    template <class Interface>
    static void install(std::shared_ptr<Interface> implementation)
    {
        set(typeid(Interface), std::static_pointer_cast<void>(std::move(implementation)));
    }

    template <class Interface>
    static Interface& get()
    {
        void* raw = lookup(typeid(Interface));
        if (!raw) {
            std::fprintf(stderr, "Palvo: no platform implementation of %s is installed\n", typeid(Interface).name());
            std::abort();
        }
        return *static_cast<Interface*>(raw);
    }

    template <class Interface>
    static std::shared_ptr<Interface> find()
    {
        return std::static_pointer_cast<Interface>(lookupShared(typeid(Interface)));
    }

    // Removes every installed implementation (tests start from a fresh world).
    static void resetForTesting();

private:
    static void set(const std::type_info& type, std::shared_ptr<void> implementation);
    static void* lookup(const std::type_info& type);
    static std::shared_ptr<void> lookupShared(const std::type_info& type);
};

} // namespace palvo
