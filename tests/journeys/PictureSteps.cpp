// Pictures: the Documents folder's face in both display modes, its popover's and fan's
// items, and the applications in the launchpad and the start menu, each drawn with a
// picture of its own from this desktop's icon theme.

#include "tests/journeys/JourneyHome.h"
#include "tests/journeys/JourneySteps.h"

#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

namespace palvo::journey {

// Named, not anonymous: the journey's files build as one unit, beside helpers of the
// same names.
namespace picture_checks {

// The applications of the journey's desktop whose pictures the launchpad and the start
// menu must show, by the names their desktop entries give them.
const QStringList applicationNames { QStringLiteral("Mousepad"), QStringLiteral("mpv Media Player"), QStringLiteral("Thunar File Manager"),
    QStringLiteral("XTerm") };

int colourDistance(QRgb a, QRgb b) { return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)); }

// The share of the area's pixels that stand out from its corner's colour: what a picture
// drawn there covers. An empty tile or a missing picture shows the plain surface behind
// it, and its share is about nothing.
double drawnShare(const QImage& area)
{
    if (area.isNull() || area.width() < 4 || area.height() < 4)
        return 0;
    const QRgb surface = area.pixel(0, 0);
    qsizetype differing = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            differing += colourDistance(area.pixel(x, y), surface) > 60 ? 1 : 0;
    return double(differing) / (qsizetype(area.width()) * area.height());
}

// The share of the area's pixels that changed from what the screen showed there before
// (`behind`, of the same size): what a picture drawn over it covers.
double drawnShare(const QImage& area, const QImage& behind)
{
    if (area.isNull() || area.size() != behind.size())
        return 0;
    qsizetype differing = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            differing += colourDistance(area.pixel(x, y), behind.pixel(x, y)) > 60 ? 1 : 0;
    return double(differing) / (qsizetype(area.width()) * area.height());
}

// The share of pixels in which two pictures (scaled to one size) differ clearly.
double differenceShare(const QImage& a, const QImage& b)
{
    const QSize size(48, 48);
    const QImage left = a.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage right = b.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int differing = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            differing += colourDistance(left.pixel(x, y), right.pixel(x, y)) > 90 ? 1 : 0;
    return double(differing) / (size.width() * size.height());
}

// Palvo's window by its object name or title; "dock" for the dock's own window.
const UiWindow* pictureWindow(const UiSnapshot& ui, const QString& name)
{
    if (name == QLatin1String("dock"))
        return ui.window([](const UiWindow& w) { return w.className.contains(QLatin1String("MainWindow")); });
    return ui.window([&](const UiWindow& w) { return w.objectName == name || w.title == name; });
}

// The pictures a window shows inside `area` (the whole window when empty).
QList<UiItem> picturesIn(const UiWindow& window, const QRect& area = {})
{
    QList<UiItem> pictures;
    for (const UiItem& item : window.items)
        if (!item.source.isEmpty() && (area.isNull() || area.intersects(item.frame)))
            pictures << item;
    return pictures;
}

// What must show a picture: its name for a failure's report, and its area on the screen.
struct Drawn {
    QString what;
    QRect area;
};
// The areas to check in what Palvo shows now; none while they are not all there (or
// their pictures still load).
using DrawnAreas = std::function<std::optional<QList<Drawn>>(const UiSnapshot&)>;

// Waits until every area shows a picture: Palvo reports the same areas before and after
// the screen is read thrice alike (nothing moved in between), and in each the picture
// covers at least `atLeast` of it (of what stands out from its corner's colour, or, with
// `behind`, the screen's region as it was before, of what changed). Returns each area's
// pixels, and saves the screen's `region`.
QList<QImage> waitForDrawn(Journey& journey, const DrawnAreas& areas, const QRect& region, const QString& what, const QString& screenshot,
    double atLeast = 0.15, const QImage& behind = {})
{
    QString last = QStringLiteral("nothing to look at");
    QList<QImage> pictures;
    const auto drawn = [&] {
        const UiSnapshot shown = journey.ui();
        const std::optional<QList<Drawn>> before = areas(shown);
        if (!before) {
            QStringList seen;
            for (const UiWindow& window : shown.windows)
                for (const UiItem& item : window.items)
                    if (!item.source.isEmpty())
                        seen << QStringLiteral("%1 at %2,%3 %4x%5 (%6)").arg(QUrl::fromPercentEncoding(item.source.toUtf8()), QString::number(item.frame.x()),
                            QString::number(item.frame.y()), QString::number(item.frame.width()), QString::number(item.frame.height()),
                            QString::number(item.imageStatus));
            last = QStringLiteral("not all there; pictures shown: ") + seen.join(QStringLiteral(", "));
            return false;
        }
        // Three looks alike, each after Palvo has answered once more (it draws between).
        const QImage screen = journey.x().screenshot(region);
        for (int look = 0; look < 2; ++look) {
            journey.ui();
            if (journey.x().screenshot(region) != screen) {
                last = QStringLiteral("still moving");
                return false;
            }
        }
        const std::optional<QList<Drawn>> after = areas(journey.ui());
        if (!after || after->size() != before->size())
            return false;
        QStringList shares;
        bool all = true;
        pictures.clear();
        for (qsizetype i = 0; i < after->size(); ++i) {
            if (after->at(i).area != before->at(i).area)
                return false;
            const QRect area = after->at(i).area.translated(-region.topLeft());
            const QImage picture = screen.copy(area);
            const double share = behind.isNull() ? drawnShare(picture) : drawnShare(picture, behind.copy(area));
            shares << QStringLiteral("%1 %2%").arg(after->at(i).what, QString::number(int(share * 100)));
            all = all && share >= atLeast;
            pictures << picture;
        }
        last = shares.join(QStringLiteral(", "));
        if (all)
            journey.screenshot(screenshot, region);
        return all;
    };
    try {
        journey.waitUntil(drawn, 10, what + QStringLiteral(" drawn"));
    } catch (const StepFailure& failure) {
        // What was seen last tells a missing picture from one drawn too faintly.
        throw StepFailure(QStringLiteral("%1 (the share of each that stands out from the surface behind it: %2)")
                              .arg(QString::fromStdString(failure.what()), last)
                              .toStdString());
    }
    return pictures;
}

// The pictures of a window (inside `area`, when given), once at least `count` have
// loaded and none is loading; fails on one that could not be made.
std::optional<QList<Drawn>> loadedPictures(const UiSnapshot& ui, const QString& window, qsizetype count, const QRect& area = {})
{
    const UiWindow* shown = pictureWindow(ui, window);
    if (!shown)
        return std::nullopt;
    QList<Drawn> drawn;
    for (const UiItem& picture : picturesIn(*shown, area)) {
        if (picture.imageStatus == 3)
            throw StepFailure(QStringLiteral("the picture %1 could not be made").arg(picture.source).toStdString());
        if (picture.imageStatus != 1)
            return std::nullopt;
        drawn << Drawn { QUrl::fromPercentEncoding(picture.source.toUtf8()), picture.frame };
    }
    if (drawn.size() < count)
        return std::nullopt;
    return drawn;
}

// The folder tile's face, once its pictures have loaded, shows a picture.
void expectFolderFace(Journey& journey, const QString& mode)
{
    journey.restPointer();
    const QRect tile = journey.tile(tiles::documents).frame;
    waitForDrawn(journey, [&](const UiSnapshot& ui) -> std::optional<QList<Drawn>> {
        if (!loadedPictures(ui, QStringLiteral("dock"), 1, tile))
            return std::nullopt;
        const auto face = ui.tile(tiles::documents);
        if (!face)
            return std::nullopt;
        return QList<Drawn> { { QStringLiteral("the face"), face->frame } };
    }, tile, QStringLiteral("the folder tile's face (%1)").arg(mode), QStringLiteral("folder-face-") + mode.toLower());
}

// Opens the folder's surface, checks that every item it shows has a drawn picture,
// whatever the item is (a text file, a picture, a folder), and closes it again.
void expectSurfacePictures(Journey& journey, const QString& surface, const QStringList& names, bool seeThrough)
{
    journey.restPointer();
    const QRect screen(QPoint(0, 0), journey.x().screenSize());
    // A surface without a background of its own shows its pictures over the desktop: they
    // are what changed there.
    const QImage behind = seeThrough ? journey.x().screenshot(screen) : QImage();
    journey.clickTile(tiles::documents);
    journey.waitForDrawnWindow(surface);
    for (const QString& name : names)
        journey.waitForText(name);
    // The window takes its size as its items spread out: the whole screen is looked at.
    waitForDrawn(journey, [&](const UiSnapshot& ui) -> std::optional<QList<Drawn>> {
        const auto pictures = loadedPictures(ui, surface, names.size());
        // Each item in a place of its own: a fan still folded stacks them in one.
        for (qsizetype i = 0; pictures && i < pictures->size(); ++i)
            for (qsizetype j = i + 1; j < pictures->size(); ++j) {
                const QRect shared = pictures->at(i).area.intersected(pictures->at(j).area);
                if (qsizetype(shared.width()) * shared.height() * 2 > qsizetype(pictures->at(i).area.width()) * pictures->at(i).area.height())
                    return std::nullopt;
            }
        return pictures;
    }, screen, QStringLiteral("the pictures of the %1's items").arg(surface), surface + QStringLiteral("-pictures"),
        // Over the desktop a document's white page may lie on a pale surface (the edit
        // hint): its outline and lines still change a tenth of its area, a missing
        // picture nothing.
        seeThrough ? 0.05 : 0.15, behind);
    journey.pressKeyIn(surface, QStringLiteral("Escape"));
    journey.waitForUi([&](const UiSnapshot& ui) {
        return pictureWindow(ui, surface) == nullptr && !ui.item([](const UiWindow&, const UiItem& i) { return i.objectName == QLatin1String("openFace"); });
    }, 10, QStringLiteral("the %1 to close").arg(surface));
}

// The picture shown for each application: the picture item that `placed` relates to the
// item showing the application's name.
QList<QImage> applicationPictures(Journey& journey, const QString& surface, const std::function<bool(const UiItem&, const UiItem&)>& placed,
    const QString& screenshot)
{
    const auto picturesOf = [&](const UiSnapshot& ui) -> std::optional<QList<Drawn>> {
        const UiWindow* window = pictureWindow(ui, surface);
        if (!window)
            return std::nullopt;
        const QList<UiItem> pictures = picturesIn(*window);
        QList<Drawn> found;
        for (const QString& name : applicationNames) {
            // The name may show more than once (a recent application in the start menu's
            // grid too): the one with a picture placed beside it as this list places them.
            const auto picture = std::find_if(pictures.begin(), pictures.end(), [&](const UiItem& p) {
                return std::any_of(window->items.begin(), window->items.end(), [&](const UiItem& label) { return label.text == name && placed(p, label); });
            });
            if (picture == pictures.end())
                return std::nullopt;
            if (picture->imageStatus == 3)
                throw StepFailure(QStringLiteral("the %1's picture of %2 (%3) could not be made").arg(surface, name, picture->source).toStdString());
            if (picture->imageStatus != 1)
                return std::nullopt;
            found << Drawn { name, picture->frame };
        }
        return found;
    };
    const UiSnapshot loaded = journey.waitForUi([&](const UiSnapshot& ui) { return picturesOf(ui).has_value(); }, 10,
        QStringLiteral("the %1 to show the pictures of %2").arg(surface, applicationNames.join(QStringLiteral(", "))));
    return waitForDrawn(journey, picturesOf, pictureWindow(loaded, surface)->frame, QStringLiteral("the %1's pictures of the applications").arg(surface),
        screenshot, 0.1);
}

// Each application has a picture of its own: none looks like another's, nor like the
// launchpad's tile (the old stand-in for an application without a picture).
void expectDistinct(Journey& journey, const QList<QImage>& pictures, const QImage& launchpadTile, const QString& surface, double apart)
{
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        for (qsizetype j = i + 1; j < pictures.size(); ++j)
            journey.expect(differenceShare(pictures[i], pictures[j]) > apart,
                QStringLiteral("the %1's pictures of %2 and %3 told apart (%4% of them differ)")
                    .arg(surface, applicationNames[i], applicationNames[j], QString::number(int(100 * differenceShare(pictures[i], pictures[j])))));
        journey.expect(differenceShare(pictures[i], launchpadTile) > apart,
            QStringLiteral("the %1's picture of %2 told apart from the launchpad's tile").arg(surface, applicationNames[i]));
    }
}

QImage launchpadTilePicture(Journey& journey)
{
    journey.restPointer();
    const QRect tile = journey.tile(tiles::launchpad).frame;
    return waitForDrawn(journey, [](const UiSnapshot& ui) -> std::optional<QList<Drawn>> {
        const auto launchpad = ui.tile(tiles::launchpad);
        if (!launchpad)
            return std::nullopt;
        return QList<Drawn> { { QStringLiteral("the launchpad's tile"), launchpad->frame } };
    }, tile, QStringLiteral("the launchpad's tile"), QStringLiteral("launchpad-tile")).value(0);
}

} // namespace picture_checks

QList<Step> pictureSteps()
{
    using namespace picture_checks;
    QList<Step> steps;

    steps << Step { "The folder tile shows its items and, as a folder, the folder's picture", [](Journey& journey) {
        expectFolderFace(journey, QStringLiteral("Contents"));
        setFolderModes(journey, QStringLiteral("Folder"), QStringLiteral("Fan"));
        expectFolderFace(journey, QStringLiteral("Folder"));
        setFolderModes(journey, QStringLiteral("Contents"), QStringLiteral("Fan"));
        expectFolderFace(journey, QStringLiteral("Contents"));
    } };

    steps << Step { "The folder's fan and popover show a picture for every item", [](Journey& journey) {
        const QStringList names { QStringLiteral("notes.txt"), QStringLiteral("holiday.png"), QStringLiteral("Projects") };
        expectSurfacePictures(journey, QStringLiteral("folderFan"), names, true);
        journey.openTileMenu(tiles::documents);
        journey.chooseMenuEntry(QStringLiteral("View Content as/Grid"));
        expectSurfacePictures(journey, QStringLiteral("folderPopover"), names, false);
        journey.openTileMenu(tiles::documents);
        journey.chooseMenuEntry(QStringLiteral("View Content as/Fan"));
    } };

    steps << Step { "The launchpad and the start menu show each application's own picture", [](Journey& journey) {
        const QImage launchpadTile = launchpadTilePicture(journey);

        journey.clickTile(tiles::launchpad);
        journey.waitForDrawnWindow(QStringLiteral("Launchpad"));
        // A card's picture stands above its name.
        const QList<QImage> inLaunchpad = applicationPictures(journey, QStringLiteral("Launchpad"), [](const UiItem& picture, const UiItem& label) {
            return picture.frame.bottom() <= label.frame.top() + 2 && std::abs(picture.frame.center().x() - label.frame.center().x()) <= 4
                && label.frame.top() - picture.frame.bottom() < label.frame.height() * 2;
        }, QStringLiteral("launchpad-pictures"));
        expectDistinct(journey, inLaunchpad, launchpadTile, QStringLiteral("launchpad"), 0.1);
        journey.pressKeyIn(QStringLiteral("Launchpad"), QStringLiteral("Escape"));
        journey.waitForNoWindow(QStringLiteral("Launchpad"));

        journey.clickTile(tiles::startMenu);
        journey.waitForDrawnWindow(QStringLiteral("Start Menu"));
        journey.clickText(QStringLiteral("Show All ›"), QStringLiteral("Start Menu"));
        // A row's picture stands left of its name, on its line.
        const QList<QImage> inStartMenu = applicationPictures(journey, QStringLiteral("Start Menu"), [](const UiItem& picture, const UiItem& label) {
            return picture.frame.right() <= label.frame.left() && label.frame.left() - picture.frame.right() < 24
                && std::abs(picture.frame.center().y() - label.frame.center().y()) <= 4;
        }, QStringLiteral("start-menu-pictures"));
        // Small pictures on a plain row: less of them differs.
        expectDistinct(journey, inStartMenu, launchpadTile, QStringLiteral("start menu"), 0.05);
        journey.pressKeyIn(QStringLiteral("Start Menu"), QStringLiteral("Escape"));
        journey.waitForNoWindow(QStringLiteral("Start Menu"));
    } };

    return steps;
}

} // namespace palvo::journey
