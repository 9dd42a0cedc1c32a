#include "platform/linux/x11/X11Monitors.h"

#include "platform/linux/x11/X11Struts.h"

#include <algorithm>

namespace palvo {

namespace {

// The rows or columns from `first` to `last` (both included); none when they run backwards.
std::optional<std::pair<double, double>> runOf(std::uint32_t first, std::uint32_t last)
{
    if (last < first)
        return std::nullopt;
    return std::pair { double(first), double(last) + 1 };
}

// Both hold some area in common (touching edges share none).
bool sharesArea(const Rect& a, const Rect& b) { return a.intersects(b); }

// The four bands a strut reserves, each as a rectangle of the root: left, right, top, bottom.
std::array<std::optional<Rect>, 4> bandsOf(const WindowStrut& s, double rootWidth, double rootHeight)
{
    std::array<std::optional<Rect>, 4> bands;
    if (const auto rows = runOf(s[4], s[5]); s[0] > 0 && rows)
        bands[0] = Rect { 0, rows->first, double(s[0]), rows->second - rows->first };
    if (const auto rows = runOf(s[6], s[7]); s[1] > 0 && rows)
        bands[1] = Rect { rootWidth - s[1], rows->first, double(s[1]), rows->second - rows->first };
    if (const auto columns = runOf(s[8], s[9]); s[2] > 0 && columns)
        bands[2] = Rect { columns->first, 0, columns->second - columns->first, double(s[2]) };
    if (const auto columns = runOf(s[10], s[11]); s[3] > 0 && columns)
        bands[3] = Rect { columns->first, rootHeight - s[3], columns->second - columns->first, double(s[3]) };
    return bands;
}

} // namespace

WindowStrut strutFromExtents(const std::array<std::uint32_t, 4>& extents)
{
    constexpr std::uint32_t kWhole = 0xFFFFFFFFu;
    return WindowStrut { extents[0], extents[1], extents[2], extents[3], 0, kWhole, 0, kWhole, 0, kWhole, 0, kWhole };
}

Rect monitorUsableArea(const Rect& monitor, const QList<WindowStrut>& struts, double rootWidth, double rootHeight)
{
    const Rect m = monitor.standardized();
    double minX = m.minX(), maxX = m.maxX(), minY = m.minY(), maxY = m.maxY();
    for (const WindowStrut& strut : struts) {
        const auto bands = bandsOf(strut, rootWidth, rootHeight);
        if (bands[0] && sharesArea(*bands[0], m) && bands[0]->maxX() < m.maxX())
            minX = std::max(minX, bands[0]->maxX());
        if (bands[1] && sharesArea(*bands[1], m) && bands[1]->minX() > m.minX())
            maxX = std::min(maxX, bands[1]->minX());
        if (bands[2] && sharesArea(*bands[2], m) && bands[2]->maxY() < m.maxY())
            minY = std::max(minY, bands[2]->maxY());
        if (bands[3] && sharesArea(*bands[3], m) && bands[3]->minY() > m.minY())
            maxY = std::min(maxY, bands[3]->minY());
    }
    // Bands from both sides that meet leave an empty area where they meet.
    maxX = std::max(minX, maxX);
    maxY = std::max(minY, maxY);
    return Rect { minX, minY, maxX - minX, maxY - minY };
}

std::optional<WindowStrut> strutForBandOnMonitors(ReservedScreenEdge edge, const Rect& band, const QList<Rect>& monitors, double rootWidth,
    double rootHeight)
{
    const WindowStrut strut = strutForBand(edge, band, rootWidth, rootHeight);
    // The monitor the band lies on: the one holding most of it.
    qsizetype holder = -1;
    double largest = 0;
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        const Rect common = monitors.at(i).intersection(band);
        const double area = common.isNull() ? 0 : common.width() * common.height();
        if (area > largest) {
            largest = area;
            holder = i;
        }
    }
    for (const auto& reserved : bandsOf(strut, rootWidth, rootHeight)) {
        if (!reserved)
            continue;
        for (qsizetype i = 0; i < monitors.size(); ++i)
            if (i != holder && sharesArea(*reserved, monitors.at(i)))
                return std::nullopt;
    }
    return strut;
}

QList<Rect> chooseMonitors(const QList<Rect>& windowSystemMonitors, const QList<Rect>& xineramaHeads)
{
    if (windowSystemMonitors.size() > 1)
        return windowSystemMonitors;
    // A head that lies within another shows the same picture (mirrored monitors).
    QList<Rect> heads;
    for (const Rect& head : xineramaHeads) {
        if (head.isEmpty())
            continue;
        const bool mirrored = std::any_of(heads.cbegin(), heads.cend(), [&](const Rect& kept) { return kept.contains(head) || head.contains(kept); });
        if (!mirrored)
            heads.append(head);
    }
    return heads.size() > 1 ? heads : windowSystemMonitors;
}

} // namespace palvo
