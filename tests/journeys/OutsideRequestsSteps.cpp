// What other programs ask of the running Palvo: later starts that hand it files. A flood
// of them, each naming a theme Palvo cannot import, shows one alert that counts them,
// never one alert inside another.

#include "tests/journeys/JourneySteps.h"

#include <QDir>
#include <QProcess>

namespace palvo::journey {

QList<Step> outsideRequestsSteps()
{
    QList<Step> steps;
    steps << Step { "Later starts that name a theme Palvo cannot import show one alert that counts them", [](Journey& journey) {
        const QString missing = QDir(journey.home()).filePath(QStringLiteral("Downloads/missing.palvotheme"));
        constexpr int kStarts = 12;
        for (int i = 0; i < kStarts; ++i) {
            // As a file manager opens a file with Palvo: a start of its own that hands
            // the file over and ends.
            QProcess later;
            later.setProcessChannelMode(QProcess::MergedChannels);
            later.start(journey.options().palvo, { QStringLiteral("--no-install-offer"), missing });
            const bool handedOver = later.waitForFinished(int(30000 * journey.options().slowdown)) && later.exitCode() == 0;
            journey.expect(handedOver, QStringLiteral("later start %1 to hand the file over (%2)").arg(i + 1).arg(QString::fromLocal8Bit(later.readAll())));
        }
        const QString counted = QStringLiteral("Could not import theme (%1 times)").arg(kStarts);
        const UiSnapshot shown = journey.waitForUi([&](const UiSnapshot& ui) { return ui.texts().contains(counted); }, 15,
            QStringLiteral("the alert \"%1\"").arg(counted));
        journey.screenshot(QStringLiteral("counted-import-alert"));
        int alerts = 0;
        for (const UiWindow& window : shown.windows)
            for (const UiItem& item : window.items)
                if (item.text.startsWith(QLatin1String("Could not import theme")))
                    ++alerts;
        journey.expect(alerts == 1, QStringLiteral("one alert for the %1 starts, not %2").arg(kStarts).arg(alerts));
        journey.clickText(QStringLiteral("OK"), QStringLiteral("Palvo"));
        journey.waitForUi([](const UiSnapshot& ui) {
            for (const QString& text : ui.texts())
                if (text.startsWith(QLatin1String("Could not import theme")))
                    return false;
            return true;
        }, 10, QStringLiteral("the alert to close, and no other to follow"));
    } };
    return steps;
}

} // namespace palvo::journey
