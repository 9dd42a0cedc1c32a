#include "platform/linux/X11PointerMonitor.h"

#include "platform/Platform.h"
#include "platform/Screens.h"

#ifdef PALVO_HAS_XCB_XINPUT
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <vector>
#endif

namespace palvo {

#ifdef PALVO_HAS_XCB_XINPUT

struct X11PointerMonitor::State {
    struct Monitor {
        std::function<void(Point)> handler;
        bool active = true;
    };
    struct PressMonitor {
        std::function<void(const PointerPress&)> handler;
        bool active = true;
    };

    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    std::uint8_t xinputOpcode = 0;
    std::unique_ptr<QSocketNotifier> notifier;
    std::vector<std::shared_ptr<Monitor>> monitors;
    std::vector<std::shared_ptr<PressMonitor>> pressMonitors;
    // The raw events selected on the root window now.
    std::uint32_t selected = 0;
    bool selecting = false;

    ~State()
    {
        notifier.reset();
        if (connection)
            xcb_disconnect(connection);
    }

    // Selects the raw events the installed monitors need, and only those.
    void reselect()
    {
        const std::uint32_t wanted = (monitors.empty() ? 0u : std::uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_MOTION))
            | (pressMonitors.empty() ? 0u : std::uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS));
        if (wanted == selected)
            return;
        const bool adding = (wanted & ~selected) != 0;
        selected = wanted;
        selecting = (wanted & XCB_INPUT_XI_EVENT_MASK_RAW_MOTION) != 0;
        struct {
            xcb_input_event_mask_t head;
            std::uint32_t bits;
        } mask { { XCB_INPUT_DEVICE_ALL_MASTER, 1 }, wanted };
        if (adding) {
            // Wait for the server to take the selection: a movement or a press another
            // client causes right after a monitor is installed must reach it.
            std::free(xcb_request_check(connection, xcb_input_xi_select_events_checked(connection, root, 1, &mask.head)));
        } else {
            xcb_input_xi_select_events(connection, root, 1, &mask.head);
            xcb_flush(connection);
        }
        notifier->setEnabled(wanted != 0);
    }

    std::optional<Point> query() const
    {
        xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr);
        if (!reply)
            return std::nullopt;
        const double x = reply->root_x;
        const double y = reply->root_y;
        std::free(reply);
        double firstScreenHeight = 0;
        if (auto screens = Platform::find<Screens>()) {
            const QList<Screen> list = screens->screens();
            if (!list.isEmpty())
                firstScreenHeight = list.front().frame.height();
        }
        return Point { x, firstScreenHeight - y };
    }

    // A pressed button as the monitors count them; 0 for the wheel and the others.
    static unsigned buttonBit(std::uint32_t button)
    {
        switch (button) {
        case 1: return 1u;
        case 3: return 2u;
        case 2: return 4u;
        }
        return 0u;
    }

    // Takes every event read so far (from the socket, or queued by a reply read before
    // them); true when the pointer moved. The presses among them join `presses`.
    bool takeEvents(bool fromSocket, std::vector<PointerPress>& presses)
    {
        bool moved = false;
        while (xcb_generic_event_t* event = fromSocket ? xcb_poll_for_event(connection) : xcb_poll_for_queued_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_GE_GENERIC) {
                const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
                if (generic->extension == xinputOpcode && generic->event_type == XCB_INPUT_RAW_MOTION)
                    moved = true;
                if (generic->extension == xinputOpcode && generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
                    const auto* press = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
                    if (const unsigned bit = buttonBit(press->detail))
                        presses.push_back({ {}, bit, press->time });
                }
            }
            std::free(event);
        }
        return moved;
    }

    // Reads everything that arrived; one query and one round of calls for the lot.
    void readEvents()
    {
        std::vector<PointerPress> presses;
        const bool moved = takeEvents(true, presses);
        if (xcb_connection_has_error(connection)) {
            notifier->setEnabled(false);
            return;
        }
        const bool tellsMoves = moved && !monitors.empty();
        if (!tellsMoves && (presses.empty() || pressMonitors.empty()))
            return;
        const std::optional<Point> location = query();
        // Motion that came in while waiting for the answer is older than the answer.
        takeEvents(false, presses);
        if (!location)
            return;
        // A handler may remove monitors (its own or others) while the round runs.
        if (tellsMoves) {
            const auto round = monitors;
            for (const auto& monitor : round)
                if (monitor->active)
                    monitor->handler(*location);
        }
        const auto pressRound = pressMonitors;
        for (PointerPress& press : presses) {
            press.location = *location;
            for (const auto& monitor : pressRound)
                if (monitor->active)
                    monitor->handler(press);
        }
    }
};

std::shared_ptr<X11PointerMonitor> X11PointerMonitor::connect(const char* displayName)
{
    auto state = std::make_shared<State>();
    state->connection = xcb_connect(displayName, nullptr);
    if (xcb_connection_has_error(state->connection))
        return nullptr;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(state->connection, &xcb_input_id);
    if (!extension || !extension->present)
        return nullptr;
    xcb_input_xi_query_version_reply_t* version =
        xcb_input_xi_query_version_reply(state->connection, xcb_input_xi_query_version(state->connection, 2, 2), nullptr);
    const bool supported = version && (version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 2));
    std::free(version);
    if (!supported)
        return nullptr;
    state->xinputOpcode = extension->major_opcode;
    state->root = xcb_setup_roots_iterator(xcb_get_setup(state->connection)).data->root;
    state->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(state->connection), QSocketNotifier::Read);
    state->notifier->setEnabled(false);
    State* raw = state.get();
    QObject::connect(state->notifier.get(), &QSocketNotifier::activated, [raw] { raw->readEvents(); });
    return std::shared_ptr<X11PointerMonitor>(new X11PointerMonitor(std::move(state)));
}

X11PointerMonitor::X11PointerMonitor(std::shared_ptr<State> state)
    : state_(std::move(state))
{
}

X11PointerMonitor::~X11PointerMonitor() = default;

std::optional<Point> X11PointerMonitor::pointerLocation() const
{
    const std::optional<Point> location = state_->query();
    // Waiting for the answer may have queued motion events without leaving anything on
    // the socket to wake the notifier: they are read on the next turn.
    if (state_->selected != 0) {
        std::weak_ptr<State> weak = state_;
        QMetaObject::invokeMethod(
            state_->notifier.get(),
            [weak] {
                if (auto state = weak.lock())
                    state->readEvents();
            },
            Qt::QueuedConnection);
    }
    return location;
}

std::optional<unsigned> X11PointerMonitor::pressedButtons() const
{
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(state_->connection, xcb_query_pointer(state_->connection, state_->root), nullptr);
    if (!reply)
        return std::nullopt;
    const std::uint16_t mask = reply->mask;
    std::free(reply);
    return (mask & XCB_BUTTON_MASK_1 ? 1u : 0u) | (mask & XCB_BUTTON_MASK_3 ? 2u : 0u) | (mask & XCB_BUTTON_MASK_2 ? 4u : 0u);
}

bool X11PointerMonitor::isSelectingMotion() const { return state_->selecting; }

bool X11PointerMonitor::isSelectingPresses() const { return (state_->selected & XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS) != 0; }

namespace {

// Adds a monitor to one of the state's lists; cancelling takes it out again. Either way
// the raw events selected follow what the lists then ask for.
template <class State, class Monitor>
Cancellable addMonitor(const std::shared_ptr<State>& state, std::vector<std::shared_ptr<Monitor>> State::*list, std::shared_ptr<Monitor> monitor)
{
    ((*state).*list).push_back(monitor);
    state->reselect();
    std::weak_ptr<State> weak = state;
    return Cancellable([weak, list, monitor] {
        monitor->active = false;
        auto locked = weak.lock();
        if (!locked)
            return;
        std::erase((*locked).*list, monitor);
        locked->reselect();
    });
}

} // namespace

Cancellable X11PointerMonitor::monitorPointer(std::function<void(Point location)> handler)
{
    if (!handler)
        return {};
    return addMonitor(state_, &State::monitors, std::make_shared<State::Monitor>(State::Monitor { std::move(handler) }));
}

Cancellable X11PointerMonitor::monitorPresses(std::function<void(const PointerPress& press)> handler)
{
    if (!handler)
        return {};
    return addMonitor(state_, &State::pressMonitors, std::make_shared<State::PressMonitor>(State::PressMonitor { std::move(handler) }));
}

#else // without the XInput headers there is no X11 pointer monitor

struct X11PointerMonitor::State {};

std::shared_ptr<X11PointerMonitor> X11PointerMonitor::connect(const char*) { return nullptr; }
X11PointerMonitor::X11PointerMonitor(std::shared_ptr<State> state)
    : state_(std::move(state))
{
}
X11PointerMonitor::~X11PointerMonitor() = default;
std::optional<Point> X11PointerMonitor::pointerLocation() const { return std::nullopt; }
std::optional<unsigned> X11PointerMonitor::pressedButtons() const { return std::nullopt; }
bool X11PointerMonitor::isSelectingMotion() const { return false; }
bool X11PointerMonitor::isSelectingPresses() const { return false; }
Cancellable X11PointerMonitor::monitorPointer(std::function<void(Point)>) { return {}; }
Cancellable X11PointerMonitor::monitorPresses(std::function<void(const PointerPress&)>) { return {}; }

#endif

} // namespace palvo
