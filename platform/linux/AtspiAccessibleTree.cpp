// libatspi first: its GLib headers use names that Qt's keywords would otherwise replace.
#include <atspi/atspi.h>

#include "platform/linux/AtspiAccessibleTree.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace palvo {

namespace {

// How long the bus launcher and each application may take to answer, in milliseconds;
// an application that has just started gets a little longer.
constexpr int kAnswerMilliseconds = 1000;
constexpr int kStartingApplicationMilliseconds = 3000;

AtspiAccessible* accessibleOf(const AccessibleTree::Object& object) { return static_cast<AtspiAccessible*>(object.handle()); }

// Takes over the reference the library handed out.
AccessibleTree::Object adopt(AtspiAccessible* accessible)
{
    return AccessibleTree::Object(std::shared_ptr<void>(accessible, [](void* held) { g_object_unref(held); }));
}

QString adoptText(gchar* text)
{
    const QString result = text ? QString::fromUtf8(text) : QString();
    g_free(text);
    return result;
}

} // namespace

AtspiAccessibleTree::AtspiAccessibleTree(QDBusConnection sessionBus)
    : bus_(std::move(sessionBus))
{
}

AccessibleTree::BusState AtspiAccessibleTree::busState()
{
    if (!bus_.isConnected())
        return BusState::missing;
    QDBusMessage get = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
    // The bus's launcher starts on this first question where the session can start it.
    const QDBusMessage reply = bus_.call(get, QDBus::Block, kAnswerMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return BusState::missing;
    return reply.arguments().first().value<QDBusVariant>().variant().toBool() ? BusState::on : BusState::off;
}

bool AtspiAccessibleTree::connect()
{
    if (connection_ == Connection::notTried) {
        // Only once the launcher answered: without one the library waits for the bus's
        // own limit before it gives up.
        if (busState() == BusState::missing)
            return false;
        const int result = atspi_init();
        connection_ = result == 0 || result == 1 ? Connection::connected : Connection::failed;
        if (connection_ == Connection::connected)
            atspi_set_timeout(kAnswerMilliseconds, kStartingApplicationMilliseconds);
    }
    return connection_ == Connection::connected;
}

std::optional<AccessibleTree::Object> AtspiAccessibleTree::application(std::int32_t processIdentifier)
{
    if (!connect())
        return std::nullopt;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop)
        return std::nullopt;
    // What the library remembers of the applications and their menus may be stale (an
    // application started since, a menu that changed): each walk reads afresh.
    atspi_accessible_clear_cache(desktop);
    std::optional<Object> found;
    const gint count = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint i = 0; i < count && !found; ++i) {
        AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (!application)
            continue;
        if (static_cast<std::int32_t>(atspi_accessible_get_process_id(application, nullptr)) == processIdentifier)
            found = adopt(application);
        else
            g_object_unref(application);
    }
    g_object_unref(desktop);
    return found;
}

QList<AccessibleTree::Object> AtspiAccessibleTree::children(const Object& object)
{
    QList<Object> result;
    AtspiAccessible* accessible = accessibleOf(object);
    if (!accessible)
        return result;
    const gint count = atspi_accessible_get_child_count(accessible, nullptr);
    for (gint i = 0; i < count; ++i)
        if (AtspiAccessible* child = atspi_accessible_get_child_at_index(accessible, i, nullptr))
            result.append(adopt(child));
    return result;
}

AccessibleTree::Role AtspiAccessibleTree::role(const Object& object)
{
    AtspiAccessible* accessible = accessibleOf(object);
    if (!accessible)
        return Role::other;
    switch (atspi_accessible_get_role(accessible, nullptr)) {
    case ATSPI_ROLE_APPLICATION: return Role::application;
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_WINDOW:
    case ATSPI_ROLE_DIALOG: return Role::window;
    case ATSPI_ROLE_MENU_BAR: return Role::menuBar;
    case ATSPI_ROLE_MENU:
    case ATSPI_ROLE_POPUP_MENU: return Role::menu;
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
    case ATSPI_ROLE_TEAROFF_MENU_ITEM: return Role::menuItem;
    default: return Role::other;
    }
}

QString AtspiAccessibleTree::name(const Object& object)
{
    AtspiAccessible* accessible = accessibleOf(object);
    return accessible ? adoptText(atspi_accessible_get_name(accessible, nullptr)) : QString();
}

bool AtspiAccessibleTree::isActive(const Object& object)
{
    AtspiAccessible* accessible = accessibleOf(object);
    if (!accessible)
        return false;
    AtspiStateSet* states = atspi_accessible_get_state_set(accessible);
    if (!states)
        return false;
    const bool active = atspi_state_set_contains(states, ATSPI_STATE_ACTIVE);
    g_object_unref(states);
    return active;
}

bool AtspiAccessibleTree::performDefaultAction(const Object& object)
{
    AtspiAccessible* accessible = accessibleOf(object);
    AtspiAction* action = accessible ? atspi_accessible_get_action_iface(accessible) : nullptr;
    if (!action)
        return false;
    // The click where the toolkit names one, else the first action (the default one).
    gint chosen = 0;
    const gint count = atspi_action_get_n_actions(action, nullptr);
    for (gint i = 0; i < count; ++i) {
        const QString name = adoptText(atspi_action_get_action_name(action, i, nullptr));
        if (name == QLatin1String("click") || name == QLatin1String("press") || name == QLatin1String("activate")) {
            chosen = i;
            break;
        }
    }
    GError* error = nullptr;
    const bool done = count > 0 && atspi_action_do_action(action, chosen, &error);
    g_clear_error(&error);
    g_object_unref(action);
    return done;
}

} // namespace palvo
