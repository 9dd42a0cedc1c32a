#include "folders/FolderItemKinds.h"

#include <QList>
#include <QMimeDatabase>
#include <QMimeType>
#include <QRegularExpression>

#include <algorithm>

namespace palvo {

namespace {

const QMimeDatabase& mimeDatabase()
{
    static const QMimeDatabase database;
    return database;
}

// The patterns of the type database whose match the ending of a name (from its first
// dot) does not decide. They are checked without regard to case, so a name one of them
// might match is never served from another name's lookup.
struct NameDependentPatterns {
    QList<QString> literals;
    QList<QString> prefixes;
    QList<QString> suffixes;
    QList<QRegularExpression> others;

    NameDependentPatterns()
    {
        const auto isWildcard = [](QChar c) { return c == u'*' || c == u'?' || c == u'['; };
        const auto hasWildcard = [&](QStringView text) { return std::any_of(text.begin(), text.end(), isWildcard); };
        for (const QMimeType& type : mimeDatabase().allMimeTypes()) {
            for (const QString& pattern : type.globPatterns()) {
                // "*." and anything: a name matches it exactly when its ending from the
                // first dot does (every dot of a name lies in that ending).
                if (pattern.startsWith(u"*."))
                    continue;
                if (!hasWildcard(pattern))
                    literals << pattern;
                else if (pattern.size() > 1 && pattern.endsWith(u'*') && !hasWildcard(QStringView(pattern).chopped(1)))
                    prefixes << pattern.chopped(1);
                else if (pattern.size() > 1 && pattern.startsWith(u'*') && !hasWildcard(QStringView(pattern).mid(1)))
                    suffixes << pattern.mid(1);
                else
                    others << QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive);
            }
        }
    }

    bool mayMatch(const QString& name) const
    {
        for (const QString& literal : literals)
            if (name.size() == literal.size() && name.compare(literal, Qt::CaseInsensitive) == 0)
                return true;
        for (const QString& prefix : prefixes)
            if (name.startsWith(prefix, Qt::CaseInsensitive))
                return true;
        for (const QString& suffix : suffixes)
            if (name.endsWith(suffix, Qt::CaseInsensitive))
                return true;
        for (const QRegularExpression& other : others)
            if (other.match(name).hasMatch())
                return true;
        return false;
    }
};

const NameDependentPatterns& nameDependentPatterns()
{
    static const NameDependentPatterns patterns;
    return patterns;
}

} // namespace

QString FolderItemKinds::kindOf(const QString& fileName, bool isDirectory)
{
    if (isDirectory) {
        if (directoryKind_.isNull())
            directoryKind_ = describe(QStringLiteral("inode/directory"));
        return directoryKind_;
    }
    if (nameDependentPatterns().mayMatch(fileName))
        return describe(mimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name());
    const qsizetype dot = fileName.indexOf(u'.');
    // Names without a dot match no "*." pattern: they share the empty ending.
    const QString ending = dot < 0 ? QString() : fileName.mid(dot);
    if (const auto found = kindByEnding_.constFind(ending); found != kindByEnding_.cend())
        return *found;
    const QString kind = describe(mimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name());
    kindByEnding_.insert(ending, kind);
    return kind;
}

QString FolderItemKinds::describe(const QString& mimeName)
{
    if (const auto found = descriptionByType_.constFind(mimeName); found != descriptionByType_.cend())
        return *found;
    const QString description = mimeDatabase().mimeTypeForName(mimeName).comment();
    descriptionByType_.insert(mimeName, description);
    return description;
}

} // namespace palvo
