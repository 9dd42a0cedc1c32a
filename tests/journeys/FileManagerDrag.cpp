#include "tests/journeys/FileManagerDrag.h"

#include <QRegularExpression>

#include <functional>
#include <utility>
#include <vector>

namespace palvo::journey {

namespace {

// The largest patch of pixels that differ between two pictures of one size (cells of
// 8 pixels that touch count as one patch); empty when nothing differs.
QRect largestChange(const QImage& before, const QImage& after)
{
    constexpr int cell = 8;
    const int columns = (after.width() + cell - 1) / cell;
    const int rows = (after.height() + cell - 1) / cell;
    std::vector<QRect> cells(std::size_t(columns) * std::size_t(rows));
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixel(x, y) != before.pixel(x, y))
                cells[std::size_t(y / cell) * std::size_t(columns) + std::size_t(x / cell)] |= QRect(x, y, 1, 1);
    QRect largest;
    std::vector<bool> seen(cells.size());
    for (std::size_t start = 0; start < cells.size(); ++start) {
        if (seen[start] || cells[start].isNull())
            continue;
        QRect patch;
        std::vector<std::size_t> pending { start };
        seen[start] = true;
        while (!pending.empty()) {
            const std::size_t at = pending.back();
            pending.pop_back();
            patch |= cells[at];
            const int cx = int(at % std::size_t(columns));
            const int cy = int(at / std::size_t(columns));
            for (const auto& [dx, dy] : { std::pair { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 } }) {
                const int nx = cx + dx;
                const int ny = cy + dy;
                if (nx < 0 || ny < 0 || nx >= columns || ny >= rows)
                    continue;
                const std::size_t next = std::size_t(ny) * std::size_t(columns) + std::size_t(nx);
                if (!seen[next] && !cells[next].isNull()) {
                    seen[next] = true;
                    pending.push_back(next);
                }
            }
        }
        if (patch.width() * patch.height() > largest.width() * largest.height())
            largest = patch;
    }
    return largest;
}

} // namespace

QString folderWindow(const QString& name) { return QStringLiteral("^") + QRegularExpression::escape(name) + QStringLiteral(" - [Tt]hunar$"); }

QImage settledScreen(Journey& journey, const QRect& area)
{
    QImage last;
    QImage now;
    journey.waitUntil([&] {
        now = journey.x().screenshot(area);
        const bool still = !now.isNull() && now == last;
        last = now;
        return still;
    }, 10, QStringLiteral("the screen to stand still"));
    return now;
}

// A click on the empty end of its view gives the view the keyboard, selecting everything
// then marks the item, and the largest patch that changed above the status bar is the
// item (the click can leave a mark of its own where it landed).
QPoint fileManagerItem(Journey& journey, const XWindow& window)
{
    journey.x().activateWindow(window.id);
    // Where the window stands once the window manager has placed it: it can still move
    // after it was first shown.
    QRect frame;
    journey.waitUntil([&] {
        const QRect last = frame;
        frame = {};
        for (const XWindow& client : journey.x().clients())
            if (client.id == window.id)
                frame = client.frame;
        return !frame.isEmpty() && frame == last;
    }, 10, QStringLiteral("the file manager's window to stand still"));
    const QRect area = frame.adjusted(0, 0, 0, -48);
    const QPoint emptyEnd = frame.bottomRight() - QPoint(40, 60);
    // Waits for `act` to change more than a few pixels of the window, and for the window
    // to stand still again; the patch that changed.
    const auto changeOf = [&](const std::function<void()>& act, const QString& what) {
        const QImage before = settledScreen(journey, area);
        act();
        journey.waitUntil([&] {
            const QImage now = journey.x().screenshot(area);
            const QRect changed = now.size() == before.size() ? largestChange(before, now) : QRect();
            return changed.width() > 8 && changed.height() > 8;
        }, 10, what);
        const QImage after = settledScreen(journey, area);
        return after.size() == before.size() ? largestChange(before, after) : QRect();
    };
    // The folder is listed before the click, so that the item is there to be selected.
    settledScreen(journey, area);
    journey.x().click(emptyEnd);
    QRect selected;
    QRect deselected;
    for (int attempt = 0; attempt < 5; ++attempt) {
        selected = changeOf([&] { journey.x().key(QStringLiteral("a"), { QStringLiteral("Control_L") }); },
            QStringLiteral("the file manager to select its item"));
        deselected = changeOf([&] { journey.x().click(emptyEnd); }, QStringLiteral("the file manager to let its item go"));
        if (!selected.isEmpty() && selected == deselected)
            return area.topLeft() + selected.center();
    }
    throw StepFailure(QStringLiteral("the file manager's item changed %1,%2 %3x%4 as it was selected but %5,%6 %7x%8 as it was let go")
                          .arg(selected.x()).arg(selected.y()).arg(selected.width()).arg(selected.height())
                          .arg(deselected.x()).arg(deselected.y()).arg(deselected.width()).arg(deselected.height())
                          .toStdString());
}

void moveHeld(Journey& journey, QPoint from, QPoint to, int steps)
{
    for (int i = 1; i <= steps; ++i) {
        journey.x().movePointer(from + (to - from) * i / steps);
        journey.x().sync();
        journey.ui();
    }
}

bool logShows(Journey& journey, qsizetype from, const QString& text)
{
    const QStringList& log = journey.palvo().log();
    for (qsizetype i = from; i < log.size(); ++i)
        if (log.at(i).contains(text))
            return true;
    return false;
}

} // namespace palvo::journey
