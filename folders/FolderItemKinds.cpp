#include "folders/FolderItemKinds.h"

#include "foundation/OutsideFiles.h"

#include <QList>
#include <QMimeDatabase>
#include <QMimeType>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <vector>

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
    struct Other {
        QString tail;
        QRegularExpression expression;
    };
    std::vector<Other> others;

    NameDependentPatterns()
    {
        // The glob lists the type database is built from are read in a millisecond; asking
        // the database for every type's patterns loads every type (≈150 ms).
        QStringList patterns = globsFromLists();
        if (patterns.isEmpty())
            for (const QMimeType& type : mimeDatabase().allMimeTypes())
                patterns += type.globPatterns();
        const auto isWildcard = [](QChar c) { return c == u'*' || c == u'?' || c == u'['; };
        const auto hasWildcard = [&](QStringView text) { return std::any_of(text.begin(), text.end(), isWildcard); };
        for (const QString& pattern : std::as_const(patterns)) {
            // "*." and anything: a name matches it exactly when its ending from the first
            // dot does (every dot of a name lies in that ending).
            if (pattern.startsWith(u"*."))
                continue;
            if (!hasWildcard(pattern))
                literals << pattern;
            else if (pattern.size() > 1 && pattern.endsWith(u'*') && !hasWildcard(QStringView(pattern).chopped(1)))
                prefixes << pattern.chopped(1);
            else if (pattern.size() > 1 && pattern.startsWith(u'*') && !hasWildcard(QStringView(pattern).mid(1)))
                suffixes << pattern.mid(1);
            else {
                // Only names ending in the pattern's literal tail are matched against it.
                const qsizetype lastSpecial = std::max({ pattern.lastIndexOf(u'*'), pattern.lastIndexOf(u'?'), pattern.lastIndexOf(u']') });
                others.push_back({ pattern.mid(lastSpecial + 1), QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive) });
            }
        }
    }

    // The patterns of every "mime/globs2" list (lines "weight:type:pattern[:flags]") of
    // the data folders the type database reads; none when there is no such list.
    static QStringList globsFromLists()
    {
        QStringList patterns;
        for (const QString& path : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("mime/globs2"))) {
            const std::optional<QByteArray> bytes = outside_files::read(path, outside_files::maximumDesktopFileBytes);
            if (!bytes)
                continue;
            for (const QByteArray& raw : bytes->split('\n')) {
                const QByteArray line = raw.trimmed();
                if (line.isEmpty() || line.startsWith('#'))
                    continue;
                const QList<QByteArray> fields = line.split(':');
                if (fields.size() >= 3)
                    patterns << QString::fromUtf8(fields[2]);
            }
        }
        return patterns;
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
        for (const Other& other : others)
            if (name.endsWith(other.tail, Qt::CaseInsensitive) && other.expression.match(name).hasMatch())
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
