/*
 * Gives running applications a locale-independent sort order and a hash; the order compares launch
 * dates first and falls back to the text comparison on bundle identifiers.
 */
#include "workspace/RunningApp.h"

#include <QHashFunctions>

namespace palvo {

namespace {
bool isPlainAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}
} // namespace

bool scalarLess(const QString& lhs, const QString& rhs)
{
    // ASCII texts (nearly every bundle identifier) are already normalized and their
    // UTF-16 order is their scalar order.
    if (isPlainAscii(lhs) && isPlainAscii(rhs))
        return QStringView(lhs).compare(QStringView(rhs), Qt::CaseSensitive) < 0;
    // Code points are compared because UTF-16 units order differently: U+1F600 starts with unit
    // D83D, below U+FF5E, though its scalar value is higher. Normalizing first makes composed and
    // decomposed accents equal.
    const QList<uint> a = lhs.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> b = rhs.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

bool RunningApp::launchOrder(const RunningApp& lhs, const RunningApp& rhs)
{
    // The optionals are settled before any dereference; two undated records tie and go to the
    // identifier, which keeps the order strict.
    if (!lhs.launchDate && !rhs.launchDate)
        return scalarLess(lhs.bundleIdentifier, rhs.bundleIdentifier);
    if (!lhs.launchDate)
        return true;
    if (!rhs.launchDate)
        return false;
    if (*lhs.launchDate == *rhs.launchDate)
        return scalarLess(lhs.bundleIdentifier, rhs.bundleIdentifier);
    return *lhs.launchDate < *rhs.launchDate;
}

std::size_t qHash(const RunningApp& app, std::size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, app.bundleIdentifier);
    seed = combine(seed, app.localizedName);
    seed = combine(seed, app.processIdentifier);
    // The presence marker separates an absent value from a present one before the value itself is
    // fed.
    seed = combine(seed, app.bundleURL ? 1 : 0);
    if (app.bundleURL)
        seed = combine(seed, *app.bundleURL);
    seed = combine(seed, app.launchDate ? 1 : 0);
    if (app.launchDate)
        seed = combine(seed, *app.launchDate);
    seed = combine(seed, app.isHidden);
    return seed;
}

} // namespace palvo
