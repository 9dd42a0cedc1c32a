// What this desktop has in place of the system Palvo was written for: all of one
// application's windows in the dock's own previews where the window manager shows no
// view of them, and the first-run hint kept on its virtual desktop when the dock's
// Spaces setting asks for the active one.

#include "tests/journeys/JourneyHome.h"
#include "tests/journeys/JourneySteps.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

namespace palvo::journey {

namespace {

const QString kFirstNote = QStringLiteral("palvo-journey-first.txt");
const QString kSecondNote = QStringLiteral("palvo-journey-second.txt");
// The editor names a window by its file's path.
const QString kNotesWindows = QStringLiteral("/palvo-journey-(first|second)\\.txt - Mousepad$");

// The titles of the cards the previews panel shows.
QStringList cardTitles(const UiSnapshot& ui)
{
    QStringList titles;
    if (const UiWindow* panel = ui.windowTitled(QStringLiteral("Window Previews")))
        for (const UiItem& item : panel->items)
            if (item.objectName == QLatin1String("cardTitle"))
                titles << item.text;
    return titles;
}

// Back to one desktop, the first, also when the step fails on the way.
class OneDesktopAfterwards {
public:
    explicit OneDesktopAfterwards(Journey& journey) : journey_(journey) {}
    ~OneDesktopAfterwards()
    {
        journey_.x().showDesktop(0);
        journey_.x().setDesktopCount(1);
        journey_.x().sync();
    }

private:
    Journey& journey_;
};

} // namespace

QList<Step> counterpartSteps()
{
    QList<Step> steps;

    steps << Step { "Show All Windows shows the previews of each of the editor's windows", [](Journey& journey) {
        QStringList files;
        for (const QString& name : { kFirstNote, kSecondNote }) {
            const QString path = journey.home() + QLatin1Char('/') + name;
            QFile file(path);
            journey.expect(file.open(QIODevice::WriteOnly) && file.write("A note of the journey.\n") > 0, QStringLiteral("a note to write"));
            files << path;
        }
        journey.expect(QProcess::startDetached(QStringLiteral("mousepad"), QStringList { QStringLiteral("--opening-mode=window") } + files),
            QStringLiteral("the editor to start"));
        journey.waitUntil([&] {
            int windows = 0;
            for (const XWindow& w : journey.x().clients())
                windows += QRegularExpression(kNotesWindows).match(w.title).hasMatch() ? 1 : 0;
            return windows == 2;
        }, 30, QStringLiteral("the editor's two windows"));
        journey.restPointer();

        journey.openTileMenu(tiles::editor);
        journey.chooseMenuEntry(QStringLiteral("Show All Windows"));
        journey.waitForDrawnWindow(QStringLiteral("Window Previews"), 15);
        QStringList titles;
        journey.waitUntil([&] {
            titles = cardTitles(journey.ui());
            return titles.size() == 2;
        }, 10, QStringLiteral("two cards in the previews"));
        titles.sort();
        journey.expect(titles == QStringList { files.at(0) + QStringLiteral(" - Mousepad"), files.at(1) + QStringLiteral(" - Mousepad") },
            QStringLiteral("a card for each of the editor's windows (they read %1)").arg(titles.join(QStringLiteral(", "))));
        // On the screen once it has faded in: its dark ground beside the cards.
        const UiSnapshot shown = journey.ui();
        const UiWindow* panel = shown.windowTitled(QStringLiteral("Window Previews"));
        journey.expect(panel != nullptr, QStringLiteral("the previews still shown"));
        const QPoint ground(panel->frame.left() + 4, panel->frame.center().y());
        journey.waitUntil([&] {
            const QRgb pixel = journey.x().screenshot(QRect(ground, QSize(1, 1))).pixel(0, 0);
            return qRed(pixel) < 70 && qGreen(pixel) < 70 && qBlue(pixel) < 80;
        }, 10, QStringLiteral("the previews drawn on the screen"));
        journey.screenshot(QStringLiteral("show-all-windows"));

        // A card brings its window forward and closes the previews.
        journey.clickText(files.at(1) + QStringLiteral(" - Mousepad"), QStringLiteral("Window Previews"));
        journey.waitForNoWindow(QStringLiteral("Window Previews"));
        journey.closeClients(kNotesWindows);
    } };

    steps << Step { "Under the active-space setting the first-run hint stays on its own desktop", [](Journey& journey) {
        OneDesktopAfterwards afterwards(journey);
        journey.x().setDesktopCount(2);
        journey.waitUntil([&] { return journey.x().desktopCount() == 2; }, 10, QStringLiteral("a second desktop"));
        restartWith(journey, { { QStringLiteral("palvo.hasSeenDockEditorHint"), QString() },
                                 { QStringLiteral("palvo.windowSpaceBehavior"), plistString(QStringLiteral("activeSpace")) } });
        journey.waitForDrawnWindow(QStringLiteral("Palvo Edit Hint"));

        journey.x().showDesktop(1);
        journey.waitUntil([&] { return journey.x().currentDesktop() == 1; }, 10, QStringLiteral("the second desktop shown"));
        journey.waitForNoWindow(QStringLiteral("Palvo Edit Hint"));
        journey.screenshot(QStringLiteral("hint-away-from-its-desktop"));

        journey.x().showDesktop(0);
        journey.waitUntil([&] { return journey.x().currentDesktop() == 0; }, 10, QStringLiteral("the first desktop shown again"));
        journey.waitForDrawnWindow(QStringLiteral("Palvo Edit Hint"));
        closeFirstRunHint(journey);
        restartWith(journey, { { QStringLiteral("palvo.windowSpaceBehavior"), QString() } });
    } };

    return steps;
}

} // namespace palvo::journey
