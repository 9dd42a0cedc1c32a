// What stands behind the launchpad and the start menu on a desktop whose compositor blurs
// nothing: over a white window full of text, the launchpad shows the desktop picture (a
// root window pixmap, as feh and nitrogen set it) or, without one, a blurred picture of
// the screen taken as it opened, never the live window; and the start menu's glass shows
// no edge of the window behind it.

#include "tests/journeys/JourneyHome.h"
#include "tests/journeys/JourneySteps.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QUrl>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace palvo::journey {

// Named: the journey is built in unity batches, where another file's helpers may share a name.
namespace backdrop_checks {

const QString kNotesFile = QStringLiteral("backdrop-notes.txt");
const QString kNotesWindow = QStringLiteral("backdrop-notes");

template <class T>
std::unique_ptr<T, decltype(&std::free)> owned(T* reply)
{
    return { reply, &std::free };
}

// A desktop picture as the tools that draw one on a plain X desktop leave it: a pixmap
// on the root window, named by _XROOTPMAP_ID (and ESETROOT_PMAP_ID), drawn as the root's
// background. Made on a connection of its own, which keeps the pixmap while it lives;
// taken away again (properties, background, pixmap) when this goes.
class RootPixmap {
public:
    explicit RootPixmap(const QImage& picture)
    {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_))
            throw StepFailure("a connection to the X server for the desktop picture");
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        const QImage image = picture.convertToFormat(QImage::Format_RGB32);
        pixmap_ = xcb_generate_id(connection_);
        xcb_create_pixmap(connection_, screen_->root_depth, pixmap_, screen_->root, uint16_t(image.width()), uint16_t(image.height()));
        const xcb_gcontext_t gc = xcb_generate_id(connection_);
        xcb_create_gc(connection_, gc, pixmap_, 0, nullptr);
        // In bands, each well below the server's request limit.
        const int rowsPerBand = std::max(1, int(200000 / (image.width() * 4)));
        for (int y = 0; y < image.height(); y += rowsPerBand) {
            const int rows = std::min(rowsPerBand, image.height() - y);
            xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap_, gc, uint16_t(image.width()), uint16_t(rows), 0, int16_t(y), 0,
                screen_->root_depth, uint32_t(rows * image.width() * 4), image.constScanLine(y));
        }
        xcb_free_gc(connection_, gc);
        for (const char* name : { "_XROOTPMAP_ID", "ESETROOT_PMAP_ID" })
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, screen_->root, atom(name), XCB_ATOM_PIXMAP, 32, 1, &pixmap_);
        const uint32_t background = pixmap_;
        xcb_change_window_attributes(connection_, screen_->root, XCB_CW_BACK_PIXMAP, &background);
        xcb_clear_area(connection_, 0, screen_->root, 0, 0, 0, 0);
        owned(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    ~RootPixmap()
    {
        for (const char* name : { "_XROOTPMAP_ID", "ESETROOT_PMAP_ID" })
            xcb_delete_property(connection_, screen_->root, atom(name));
        const uint32_t none = XCB_BACK_PIXMAP_NONE;
        xcb_change_window_attributes(connection_, screen_->root, XCB_CW_BACK_PIXMAP, &none);
        xcb_free_pixmap(connection_, pixmap_);
        owned(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        xcb_disconnect(connection_);
    }

    RootPixmap(const RootPixmap&) = delete;
    RootPixmap& operator=(const RootPixmap&) = delete;

private:
    xcb_atom_t atom(const char* name)
    {
        auto reply = owned(xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    xcb_pixmap_t pixmap_ = 0;
};

double edgeEnergy(const QImage& shot, const QRect& area, const QList<QRect>& masked);

// A dark picture with a colour of its own: deep blue at the top, purple at the bottom.
QImage wallpaper(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, QColor(20, 40, 120));
    gradient.setColorAt(1, QColor(70, 20, 110));
    painter.fillRect(image.rect(), gradient);
    return image;
}

// The text editor, maximized over the screen, on a file that fills its white page with
// lines of black text: every live pixel behind an overlay is an edge.
XWindow openNotes(Journey& journey)
{
    const QString path = journey.home() + QStringLiteral("/") + kNotesFile;
    QFile file(path);
    journey.expect(file.open(QIODevice::WriteOnly | QIODevice::Truncate), QStringLiteral("the notes to write"));
    for (int line = 0; line < 80; ++line)
        file.write(QStringLiteral("%1 The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs. ")
                       .arg(line, 3)
                       .repeated(2)
                       .toUtf8()
            + "\n");
    file.close();
    journey.expect(QProcess::startDetached(QStringLiteral("mousepad"), { path }), QStringLiteral("the text editor to start"));
    const XWindow notes = journey.waitForClient(kNotesWindow, 30);
    journey.x().setWindowState(notes.id, true, QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT"), QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"));
    journey.waitUntil([&] {
        const auto now = journey.x().window(notes.id);
        return now && now->frame.width() > journey.x().screenSize().width() * 9 / 10;
    }, 10, QStringLiteral("the text editor to be maximized"));
    journey.restPointer();
    return notes;
}

// The screen once it looks alike over a further answer from Palvo: the compositor shows
// a window's last opacity some time after Palvo set it.
QImage stillScreen(Journey& journey, const QString& what)
{
    QImage last;
    QImage now;
    journey.waitUntil([&] {
        last = now;
        journey.ui();
        journey.x().sync();
        now = journey.x().screenshot();
        return !last.isNull() && now == last;
    }, 10, what);
    return now;
}

// The screen once the editor has drawn its maximized page: two screenshots alike, and
// the page's text in them.
QImage steadyScreen(Journey& journey, const QString& name)
{
    QImage last;
    QImage now;
    journey.waitUntil([&] {
        last = now;
        journey.x().sync();
        now = journey.x().screenshot();
        return !last.isNull() && now == last && edgeEnergy(now, QRect(QPoint(0, 0), now.size()).adjusted(40, 140, -40, -120), {}) > 4;
    }, 15, QStringLiteral("the text editor's page drawn"));
    return journey.screenshot(name);
}

// Everything Palvo draws in the window that is smaller than a quarter of it (cards,
// labels, pictures, buttons, fields), grown by a few pixels for their edges and shadows.
QList<QRect> drawnItems(const UiSnapshot& ui, const UiWindow& window)
{
    QList<QRect> items;
    // Palvo's other windows in front (the dock, a hint) are no backdrop either.
    for (const UiWindow& other : ui.windows)
        if (other.frame != window.frame && other.frame.intersects(window.frame))
            items << other.frame.adjusted(-8, -8, 8, 8);
    const qint64 quarter = qint64(window.frame.width()) * window.frame.height() / 4;
    for (const UiItem& item : window.items)
        if (qint64(item.frame.width()) * item.frame.height() < quarter)
            items << item.frame.adjusted(-8, -8, 8, 8);
    return items;
}

double grey(QRgb pixel) { return 0.2126 * qRed(pixel) + 0.7152 * qGreen(pixel) + 0.0722 * qBlue(pixel); }

// How much the picture changes from one pixel to the next (mean absolute difference of
// neighbours, in grey levels) inside `area` away from `masked`: a page of text shows
// tens of levels, a blurred picture of it next to none.
double edgeEnergy(const QImage& shot, const QRect& area, const QList<QRect>& masked)
{
    QImage mask(shot.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        for (const QRect& r : masked)
            painter.fillRect(r, Qt::white);
    }
    const QRect within = area.intersected(shot.rect().adjusted(0, 0, -1, -1));
    double sum = 0;
    qint64 count = 0;
    for (int y = within.top(); y < within.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        const auto* below = reinterpret_cast<const QRgb*>(shot.constScanLine(y + 1));
        const uchar* maskRow = mask.constScanLine(y);
        const uchar* maskBelow = mask.constScanLine(y + 1);
        for (int x = within.left(); x < within.right(); ++x) {
            if (maskRow[x] || maskRow[x + 1] || maskBelow[x])
                continue;
            sum += std::abs(grey(row[x]) - grey(row[x + 1])) + std::abs(grey(row[x]) - grey(below[x]));
            ++count;
        }
    }
    return count > 0 ? sum / count : 0;
}

// The mean colour inside `area` away from `masked`.
QColor meanColour(const QImage& shot, const QRect& area, const QList<QRect>& masked)
{
    double sums[3] = { 0, 0, 0 };
    qint64 count = 0;
    const QRect within = area.intersected(shot.rect());
    for (int y = within.top(); y <= within.bottom(); y += 2)
        for (int x = within.left(); x <= within.right(); x += 2) {
            const QPoint at(x, y);
            if (std::any_of(masked.begin(), masked.end(), [&](const QRect& r) { return r.contains(at); }))
                continue;
            const QRgb p = shot.pixel(at);
            sums[0] += qRed(p);
            sums[1] += qGreen(p);
            sums[2] += qBlue(p);
            ++count;
        }
    if (count == 0)
        return {};
    return QColor(int(sums[0] / count), int(sums[1] / count), int(sums[2] / count));
}

double relativeLuminance(double grey255)
{
    const double c = grey255 / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// How well a label reads: the contrast ratio between its letters (the pixels furthest
// from the label's commonest grey) and what they stand on (that commonest grey).
double labelContrast(const QImage& shot, const QRect& label)
{
    int histogram[256] = {};
    const QRect within = label.intersected(shot.rect());
    QList<int> greys;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x) {
            const int g = std::clamp(int(std::lround(grey(shot.pixel(x, y)))), 0, 255);
            ++histogram[g];
            greys << g;
        }
    if (greys.isEmpty())
        return 0;
    const int ground = int(std::max_element(std::begin(histogram), std::end(histogram)) - std::begin(histogram));
    const int letters = *std::max_element(greys.begin(), greys.end(), [&](int a, int b) { return std::abs(a - ground) < std::abs(b - ground); });
    const double lighter = relativeLuminance(std::max(ground, letters));
    const double darker = relativeLuminance(std::min(ground, letters));
    return (lighter + 0.05) / (darker + 0.05);
}

const UiWindow* launchpadWindow(const UiSnapshot& ui) { return ui.windowTitled(QStringLiteral("Launchpad")); }

// What an overlay showed once it had faded in: Palvo's windows, the overlay's, the screen.
struct Shown {
    UiSnapshot ui;
    UiWindow window;
    QImage screen;
};

// Opens the launchpad and waits until it has faded in and drawn its cards on the backdrop
// `backdrop` names: "backdrop" (a picture, loaded) or "capturedBackdrop" (the picture of
// the screen). The screen is taken while that backdrop stands, unchanged, before and after,
// and the screen stands still.
Shown openLaunchpad(Journey& journey, const QString& screenshot, const QString& backdrop)
{
    journey.clickTile(tiles::launchpad);
    journey.waitForDrawnWindow(QStringLiteral("Launchpad"));
    journey.restPointer();
    const auto standing = [&](const UiSnapshot& s) -> std::optional<UiItem> {
        const UiWindow* w = launchpadWindow(s);
        if (!w || w->opacity < 1)
            return std::nullopt;
        const bool labels = std::any_of(w->items.begin(), w->items.end(), [](const UiItem& i) { return i.objectName == QLatin1String("cardLabel"); });
        const auto shown = std::find_if(w->items.begin(), w->items.end(), [&](const UiItem& i) { return i.objectName == backdrop; });
        if (!labels || shown == w->items.end() || (!shown->source.isEmpty() && shown->imageStatus != 1))
            return std::nullopt;
        return *shown;
    };
    std::optional<Shown> opened;
    journey.waitUntil([&] {
        const UiSnapshot ui = journey.ui();
        const std::optional<UiItem> before = standing(ui);
        if (!before)
            return false;
        const QImage screen = stillScreen(journey, QStringLiteral("the screen to stand still over the launchpad"));
        const std::optional<UiItem> after = standing(journey.ui());
        if (!after || after->source != before->source)
            return false;
        opened = Shown { ui, *launchpadWindow(ui), screen };
        return true;
    }, 10, QStringLiteral("the launchpad faded in with its cards on its %1").arg(backdrop));
    journey.keepPicture(opened->screen, screenshot);
    return *opened;
}

void closeLaunchpad(Journey& journey)
{
    journey.pressKeyIn(QStringLiteral("Launchpad"), QStringLiteral("Escape"));
    journey.waitForNoWindow(QStringLiteral("Launchpad"));
}

// The launchpad's backdrop is no live window: away from its cards the screen is smooth
// where the editor's page was full of edges, and every card's name reads.
void expectCalmBackdrop(Journey& journey, const Shown& opened, const QImage& before, const QString& what)
{
    const UiWindow& launchpad = opened.window;
    const QImage& shown = opened.screen;
    const QList<QRect> masked = drawnItems(opened.ui, launchpad);
    const QRect area = launchpad.frame.adjusted(40, 140, -40, -120);
    const double live = edgeEnergy(before, area, masked);
    const double backdrop = edgeEnergy(shown, area, masked);
    journey.expect(live > 4, QStringLiteral("the editor's page full of edges before the launchpad opened (%1)").arg(live));
    journey.expect(backdrop < live * 0.15,
        QStringLiteral("the launchpad's backdrop %1 smooth, not the live window (edges %2 against %3 before)").arg(what).arg(backdrop).arg(live));
    int labels = 0;
    for (const UiItem& item : launchpad.items) {
        if (item.objectName != QLatin1String("cardLabel") || item.text.isEmpty())
            continue;
        ++labels;
        const double contrast = labelContrast(shown, item.frame);
        journey.expect(contrast >= 3, QStringLiteral("the name \"%1\" readable on the launchpad's backdrop %2 (contrast %3)").arg(item.text, what).arg(contrast));
    }
    journey.expect(labels > 0, QStringLiteral("names of applications on the launchpad"));
}

} // namespace backdrop_checks

QList<Step> backdropSteps()
{
    using namespace backdrop_checks;
    QList<Step> steps;

    steps << Step { "Over a white window and with no desktop picture, the launchpad stands on a blurred picture of the screen", [](Journey& journey) {
        openNotes(journey);
        const QImage before = steadyScreen(journey, QStringLiteral("backdrop-notes"));
        const Shown opened = openLaunchpad(journey, QStringLiteral("backdrop-launchpad-captured"), QStringLiteral("capturedBackdrop"));
        expectCalmBackdrop(journey, opened, before, QStringLiteral("without a desktop picture"));
        closeLaunchpad(journey);
        journey.closeClients(kNotesWindow);
    } };

    steps << Step { "With a root window picture, the launchpad stands on that picture, saved where any picture is read", [](Journey& journey) {
        const QImage picture = wallpaper(journey.x().screenSize());
        RootPixmap root(picture);
        openNotes(journey);
        const QImage before = steadyScreen(journey, QStringLiteral("backdrop-notes-wallpaper"));
        const Shown opened = openLaunchpad(journey, QStringLiteral("backdrop-launchpad-wallpaper"), QStringLiteral("backdrop"));
        expectCalmBackdrop(journey, opened, before, QStringLiteral("with the desktop picture"));
        const UiWindow& launchpad = opened.window;

        // The picture drawn is the desktop's: blue and purple, darkened, nowhere the
        // editor's white.
        const QColor seen = meanColour(opened.screen, launchpad.frame.adjusted(40, 140, -40, -120), drawnItems(opened.ui, launchpad));
        journey.expect(seen.blue() > seen.red() + 20 && seen.blue() > seen.green() + 20 && seen.lightness() < 120,
            QStringLiteral("the desktop picture's colours behind the launchpad (saw %1)").arg(seen.name()));
        // Read from a file of Palvo's cache, like any chosen picture.
        const auto backdrop = std::find_if(launchpad.items.begin(), launchpad.items.end(), [](const UiItem& i) { return i.objectName == QLatin1String("backdrop"); });
        journey.expect(backdrop != launchpad.items.end() && backdrop->imageStatus == 1, QStringLiteral("the launchpad's backdrop picture drawn"));
        const QString source = QUrl::fromPercentEncoding(backdrop->source.toUtf8());
        const qsizetype cache = source.indexOf(journey.home() + QStringLiteral("/.cache/palvo/"));
        journey.expect(cache >= 0, QStringLiteral("the backdrop read from Palvo's cache (%1)").arg(source));
        const QString path = source.mid(cache).section(u'?', 0, 0);
        const QImage saved(path);
        journey.expect(saved.size() == picture.size(), QStringLiteral("the desktop picture saved whole (%1)").arg(path));
        journey.expect(QColor(saved.pixel(saved.width() / 2, 2)) == picture.pixel(picture.width() / 2, 2),
            QStringLiteral("the saved picture is the desktop's"));
        closeLaunchpad(journey);
        journey.closeClients(kNotesWindow);
    } };

    steps << Step { "The start menu's glass shows no edge of the window behind it", [](Journey& journey) {
        openNotes(journey);
        const QImage before = steadyScreen(journey, QStringLiteral("backdrop-notes-start-menu"));
        journey.clickTile(tiles::startMenu);
        journey.waitForDrawnWindow(QStringLiteral("Start Menu"));
        const UiSnapshot ui = journey.waitForUi([](const UiSnapshot& s) {
            const UiWindow* w = s.windowTitled(QStringLiteral("Start Menu"));
            return w && w->opacity >= 1;
        }, 10, QStringLiteral("the start menu faded in"));
        journey.restPointer();
        const QImage shown = stillScreen(journey, QStringLiteral("the screen to stand still over the start menu"));
        journey.keepPicture(shown, QStringLiteral("backdrop-start-menu"));
        const UiWindow* menu = ui.windowTitled(QStringLiteral("Start Menu"));
        // The main column, inside its rim: glass, texts and pictures.
        const QRect column(menu->frame.x() + 14, menu->frame.y() + 14, 440 - 28, menu->frame.height() - 28);
        journey.screenshot(QStringLiteral("backdrop-start-menu-column"), column);
        const QList<QRect> masked = drawnItems(ui, *menu);
        const double live = edgeEnergy(before, column, masked);
        const double glass = edgeEnergy(shown, column, masked);
        journey.expect(live > 4, QStringLiteral("the editor's page full of edges before the menu opened (%1)").arg(live));
        // A glass of 0.92 over the live page still shows about a twelfth of its edges.
        journey.expect(glass < live * 0.02,
            QStringLiteral("the start menu's glass smooth, not showing the window behind (edges %1 against %2 before)").arg(glass).arg(live));
        journey.pressKeyIn(QStringLiteral("Start Menu"), QStringLiteral("Escape"));
        journey.waitForNoWindow(QStringLiteral("Start Menu"));
        journey.closeClients(kNotesWindow);
    } };

    return steps;
}

} // namespace palvo::journey
