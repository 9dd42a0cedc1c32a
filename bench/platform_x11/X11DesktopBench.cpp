// Enumerating 50 client windows: every property the desktop reads of each (process,
// class, titles, states, type, desktop, mark, machine, geometry, root position).
#include "platform/linux/x11/X11Desktop.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

using namespace palvo;

constexpr int kWindows = 50;

// The count is in units of `format` bits, not bytes: one 32-bit pid or atom is count 1, while text
// in format 8 passes its byte length.
void setProperty(X11Connection& connection, xcb_window_t window, const char* name, const char* type, int format, const void* data, std::uint32_t count)
{
    xcb_change_property(connection.get(), XCB_PROP_MODE_REPLACE, window, connection.atom(name), connection.atom(type), static_cast<std::uint8_t>(format), count, data);
}

void BM_ReadFiftyClientWindows(benchmark::State& state)
{
    auto connection = X11Connection::open();
    if (!connection) {
        state.SkipWithError("no X display (run inside tests/platform_x11/x11-session)");
        return;
    }
    auto desktop = X11Desktop::create(connection, std::make_shared<DesktopEntries>(), QStringLiteral("verinalt.Palvo"));
    xcb_connection_t* c = connection->get();
    QList<xcb_window_t> windows;
    for (int i = 0; i < kWindows; ++i) {
        const xcb_window_t id = xcb_generate_id(c);
        // x runs from 0 to 490 in steps of ten, so the windows differ in geometry. They are
        // created but not mapped.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, id, connection->root(), static_cast<std::int16_t>(10 * i), 20, 400, 300, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        // Fifty windows share ten process ids, five windows each: 3, 13, 23, 33 and 43 all get
        // 1003.
        const std::uint32_t pid = 1000 + static_cast<std::uint32_t>(i % 10);
        setProperty(*connection, id, "_NET_WM_PID", "CARDINAL", 32, &pid, 1);
        const char wmClass[] = "app\0App\0";
        // WM_CLASS holds two strings, instance and class, each ended by a null byte. The array has
        // nine bytes with the literal's own terminator; dropping that one leaves the eight that
        // belong to the property.
        setProperty(*connection, id, "WM_CLASS", "STRING", 8, wmClass, sizeof(wmClass) - 1);
        const QByteArray title = QByteArray("Window number ") + QByteArray::number(i);
        setProperty(*connection, id, "_NET_WM_NAME", "UTF8_STRING", 8, title.constData(), static_cast<std::uint32_t>(title.size()));
        const xcb_atom_t normal = connection->atom("_NET_WM_WINDOW_TYPE_NORMAL");
        setProperty(*connection, id, "_NET_WM_WINDOW_TYPE", "ATOM", 32, &normal, 1);
        windows.append(id);
    }
    // Requests wait in the client's buffer until flushed, so sending them here keeps that cost out
    // of the first timed read.
    xcb_flush(c);
    for (auto _ : state) {
        auto read = desktop->readWindows(windows);
        if (read.size() != kWindows)
            state.SkipWithError("windows went missing");
        benchmark::DoNotOptimize(read);
    }
    // The library may call this function several times to settle on an iteration count, and each
    // call creates fifty more windows.
    for (xcb_window_t id : windows)
        xcb_destroy_window(c, id);
    xcb_flush(c);
}
BENCHMARK(BM_ReadFiftyClientWindows)->Unit(benchmark::kMillisecond);

} // namespace
