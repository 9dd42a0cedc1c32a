// The user journey: the real Palvo on a real X11 session (Xvfb, openbox, xcompmgr, a
// private session bus, a fresh home, the machine's own applications), driven through X
// input as a user drives it. Each step acts and checks what it must; after each step
// Palvo must still run, its log must hold no new fault, and nothing it showed may speak
// of the other system's facilities (its file manager, its settings app, its key glyphs).
//
//   palvo_journey --palvo PATH [--artifacts DIR] [--slowdown N] [--only PATTERN] [--steps monitors] [-- WRAPPER...]
//
// Everything after "--" runs Palvo (valgrind and its options, for example). "--steps
// monitors" runs the journey over two monitors instead, in a session that has them
// (x11-session --monitors).

#include "tests/journeys/Journey.h"
#include "tests/journeys/JourneyHome.h"
#include "tests/journeys/JourneySteps.h"
#include "tests/support/UnderCi.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>

using namespace palvo::journey;

namespace {

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

int usage()
{
    out() << "usage: palvo_journey --palvo PATH [--artifacts DIR] [--slowdown N] [--only PATTERN] [--steps monitors] [-- WRAPPER...]" << Qt::endl;
    return 64;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Journey::Options options;
    options.artifacts = QDir::current().filePath(QStringLiteral("journey-artifacts"));
    QString only;
    QString stepList;
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const auto value = [&]() -> QString { return i + 1 < arguments.size() ? arguments.at(++i) : QString(); };
        if (argument == QLatin1String("--palvo"))
            options.palvo = value();
        else if (argument == QLatin1String("--artifacts"))
            options.artifacts = value();
        else if (argument == QLatin1String("--slowdown"))
            options.slowdown = std::max(1.0, value().toDouble());
        else if (argument == QLatin1String("--only"))
            only = value();
        else if (argument == QLatin1String("--steps"))
            stepList = value();
        else if (argument == QLatin1String("--")) {
            options.wrapper = arguments.mid(i + 1);
            break;
        } else
            return usage();
    }
    if (options.palvo.isEmpty() || !(stepList.isEmpty() || stepList == QLatin1String("monitors")))
        return usage();

    X11Driver probe;
    if (!probe.isConnected()) {
        out() << "journey: no X display; run it inside tests/platform_x11/x11-session" << Qt::endl;
        return palvo::test::underCi() ? 1 : 77; // 77: skipped
    }
    QDir(options.artifacts).removeRecursively();
    prepareHome(QDir::homePath());

    Journey journey(options);
    const QList<Step> steps = stepList.isEmpty() ? journeySteps() : monitorSteps();
    const QRegularExpression selected(only);
    int failed = 0;
    int ran = 0;
    // Where the log was last checked: what Palvo prints between steps (while the desktop
    // quiets down after a failure, or as it quits) must hold no fault either.
    qsizetype checkedUpTo = 0;
    QStringList unattributed;
    QElapsedTimer total;
    total.start();
    for (const Step& step : steps) {
        // The first step starts Palvo; the others need it.
        if (!only.isEmpty() && ran > 0 && !selected.match(step.name).hasMatch())
            continue;
        ++ran;
        journey.palvo().pump();
        const qsizetype mark = journey.logMark();
        unattributed << journey.faultsBetween(checkedUpTo, mark);
        const qsizetype foreignMark = journey.foreignTexts().size();
        QElapsedTimer timer;
        timer.start();
        QString failure;
        try {
            step.run(journey);
        } catch (const StepFailure& error) {
            failure = QString::fromStdString(error.what());
        }
        journey.palvo().pump();
        if (failure.isEmpty() && !step.endsPalvo && !journey.palvo().isRunning())
            failure = QStringLiteral("Palvo is no longer running (exit code %1)").arg(journey.palvo().exitCode());
        checkedUpTo = journey.logMark();
        const QStringList faults = journey.faultsBetween(mark, checkedUpTo);
        if (failure.isEmpty() && !faults.isEmpty())
            failure = QStringLiteral("Palvo's log shows faults:\n    ") + faults.join(QStringLiteral("\n    "));
        // This desktop's words: its file manager, its settings, its keys.
        const QStringList foreign = journey.foreignTextsSince(foreignMark);
        if (!foreign.isEmpty())
            failure += (failure.isEmpty() ? QString() : QStringLiteral("\n      "))
                + QStringLiteral("Palvo showed the other system's words:\n    ") + foreign.join(QStringLiteral("\n    "));
        if (failure.isEmpty()) {
            out() << "ok    " << step.name << " (" << timer.elapsed() << " ms)" << Qt::endl;
            continue;
        }
        ++failed;
        out() << "FAIL  " << step.name << ": " << failure << Qt::endl;
        journey.screenshot(QStringLiteral("failed"));
        out() << "      On the screen:" << Qt::endl;
        for (const QString& line : journey.describeScreen())
            out() << "      - " << line << Qt::endl;
        const QStringList& log = journey.palvo().log();
        out() << "      Palvo's last lines:" << Qt::endl;
        for (qsizetype i = std::max<qsizetype>(mark, log.size() - 30); i < log.size(); ++i)
            out() << "      | " << log.at(i) << Qt::endl;
        if (!journey.palvo().isRunning() || step.endsPalvo)
            break;
        // The next step starts from a quiet dock.
        try {
            journey.recover();
        } catch (const StepFailure& error) {
            out() << "      (the desktop did not quiet down: " << error.what() << ")" << Qt::endl;
        }
    }
    journey.palvo().pump();
    unattributed << journey.faultsSince(checkedUpTo);
    if (!unattributed.isEmpty()) {
        ++failed;
        out() << "FAIL  Palvo's log between steps shows faults:\n    " << unattributed.join(QStringLiteral("\n    ")) << Qt::endl;
    }
    out() << (failed ? "journey FAILED: " : "journey passed: ") << ran - failed << " of " << ran << " steps in " << total.elapsed() / 1000
          << " s; artifacts in " << options.artifacts << Qt::endl;
    return failed ? 1 : 0;
}
