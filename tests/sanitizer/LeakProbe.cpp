// A program that leaks on purpose, from a function of its own called by the libraries
// the leak suppressions name: a window's expose handler (called by Qt GUI) and an idle
// callback of the main loop (called by GLib). The suppressions are for allocations those
// libraries keep for the life of the process; a leak in a function of ours must still be
// reported when they are on its stack. Built and run in the sanitizer build only.

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <glib.h>

#include <cstring>

namespace {

// What the leaks are stored in and then lose (volatile: the allocations stay).
char* volatile kept = nullptr;

__attribute__((noinline)) void palvoLeakProbeLeaks(const char* where)
{
    kept = new char[4096];
    std::strcpy(kept, where);
    kept = nullptr;
}

class LeakingWindow final : public QWindow {
protected:
    void exposeEvent(QExposeEvent*) override
    {
        if (leaked_)
            return;
        leaked_ = true;
        palvoLeakProbeLeaks("expose");
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

private:
    bool leaked_ = false;
};

gboolean leakWhenIdle(gpointer)
{
    palvoLeakProbeLeaks("idle");
    QCoreApplication::quit();
    return G_SOURCE_REMOVE;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    const bool idle = argc > 1 && std::strcmp(argv[1], "--idle") == 0;
    LeakingWindow window;
    if (idle) {
        g_idle_add(leakWhenIdle, nullptr);
    } else {
        window.resize(64, 64);
        window.show();
    }
    return QGuiApplication::exec();
}
