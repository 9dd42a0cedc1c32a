#include "platform/linux/FreedesktopIconTheme.h"

#include "platform/PictureFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <mutex>
#include <span>
#include <tuple>
#include <vector>

namespace palvo {

struct FreedesktopIconTheme::Directory {
    enum class Type { fixed, scalable, threshold };
    Type type = Type::threshold;
    int size = 0;
    int scale = 1;
    int minSize = 0;
    int maxSize = 0;
    int threshold = 2;

    // The size this folder's pictures are drawn at, in pixels.
    int pixels() const { return size * scale; }

    bool matches(int pixelSize) const
    {
        if (scale != 1)
            return false;
        switch (type) {
        case Type::fixed: return size == pixelSize;
        case Type::scalable: return minSize <= pixelSize && pixelSize <= maxSize;
        case Type::threshold: return size - threshold <= pixelSize && pixelSize <= size + threshold;
        }
        return false;
    }

    int distance(int pixelSize) const
    {
        int low = size;
        int high = size;
        if (type == Type::scalable) {
            low = minSize;
            high = maxSize;
        } else if (type == Type::threshold) {
            low = size - threshold;
            high = size + threshold;
        }
        if (pixelSize < low * scale)
            return low * scale - pixelSize;
        if (pixelSize > high * scale)
            return pixelSize - high * scale;
        return 0;
    }
};

struct FreedesktopIconTheme::Theme {
    // A theme of a full desktop has tens of thousands of pictures and stays in memory for
    // the whole session, so each picture is a few bytes here: its name is kept once in
    // `names`, and its path is made again from the base folder, the theme's folder and the
    // directory only when a lookup returns it.
    struct File {
        quint16 directory = 0;
        quint8 base = 0;
        quint8 extension = 0;
    };
    // One icon name: where it is in `names`, and its files, in the order a lookup tries
    // them (by the theme's directory, then the base folder, then the extension).
    struct Name {
        quint32 offset = 0;
        quint32 length = 0;
        quint32 firstFile = 0;
        quint32 fileCount = 0;
    };
    QString folderName;
    QStringList parents;
    QList<Directory> directories;
    QStringList directoryNames;
    // Every icon name back to back, in the order of `index` (sorted).
    QString names;
    std::vector<Name> index;
    std::vector<File> files;

    QStringView nameAt(const Name& name) const { return QStringView(names).mid(name.offset, name.length); }

    // The files of the icon called `name`; empty when the theme has none.
    std::span<const File> filesNamed(QStringView name) const
    {
        const auto it = std::lower_bound(index.begin(), index.end(), name,
            [this](const Name& entry, QStringView wanted) { return nameAt(entry) < wanted; });
        if (it == index.end() || nameAt(*it) != name)
            return {};
        return std::span<const File>(files).subspan(it->firstFile, it->fileCount);
    }
};

namespace {

using Section = QHash<QString, QString>;

// The groups of a desktop-style key file ("[Group]" lines, "key=value" lines).
QHash<QString, Section> readKeyFile(const QString& path)
{
    QHash<QString, Section> groups;
    // A theme's index may be anything its folder holds: read only as a regular file,
    // within the bound.
    const std::optional<QByteArray> bytes = outside_files::read(path, outside_files::maximumDesktopFileBytes);
    if (!bytes)
        return groups;
    Section* current = nullptr;
    for (const QByteArray& raw : bytes->split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            current = &groups[line.mid(1, line.size() - 2)];
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (current && equals > 0)
            current->insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return groups;
}

QStringList listValue(const QString& value)
{
    QStringList result;
    for (const QString& part : value.split(u',', Qt::SkipEmptyParts))
        if (const QString trimmed = part.trimmed(); !trimmed.isEmpty())
            result.append(trimmed);
    return result;
}

// Whether an image plugin reads the format. Asked of that format's handler alone, once:
// the list of every supported format loads every image plugin there is, with the
// libraries they link.
bool readsFormat(const QString& format)
{
    static std::mutex mutex;
    static QHash<QString, bool> answers;
    const QString key = format.toLower();
    std::lock_guard lock(mutex);
    if (auto it = answers.constFind(key); it != answers.constEnd())
        return *it;
    QBuffer empty;
    QImageReader reader(&empty, key.toLatin1());
    reader.setAutoDetectImageFormat(false);
    // Given nothing to read, a format with a handler fails on the data, not on the format.
    const bool reads = reader.canRead() || reader.error() != QImageReader::UnsupportedFormatError;
    answers.insert(key, reads);
    return reads;
}

// The extensions a theme's pictures may have, in the order they are preferred; -1 for
// any other file.
int extensionRank(QStringView suffix)
{
    if (suffix == QLatin1String("png"))
        return 0;
    if (suffix == QLatin1String("svg"))
        return readsFormat(QStringLiteral("svg")) ? 1 : -1;
    if (suffix == QLatin1String("xpm"))
        return 2;
    return -1;
}

// A theme picture's extension by its rank in `extensionRank`.
QLatin1StringView extensionOfRank(int rank)
{
    static constexpr QLatin1StringView extensions[] = { QLatin1StringView("png"), QLatin1StringView("svg"), QLatin1StringView("xpm") };
    return extensions[rank];
}

} // namespace

FreedesktopIconTheme::Folders FreedesktopIconTheme::sessionFolders()
{
    Folders folders;
    folders.bases.append(QDir::homePath() + QStringLiteral("/.icons"));
    const QStringList data = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString& root : data)
        folders.bases.append(root + QStringLiteral("/icons"));
    for (const QString& root : data)
        folders.pixmaps.append(root + QStringLiteral("/pixmaps"));
    folders.bases.removeDuplicates();
    folders.pixmaps.removeDuplicates();
    return folders;
}

bool FreedesktopIconTheme::isInstalled(const QString& theme, const Folders& folders)
{
    if (theme.isEmpty() || theme.contains(u'/'))
        return false;
    return std::any_of(folders.bases.begin(), folders.bases.end(),
        [&](const QString& base) { return QFileInfo::exists(base + u'/' + theme + QStringLiteral("/index.theme")); });
}

FreedesktopIconTheme::FreedesktopIconTheme(QString theme, Folders folders)
    : theme_(std::move(theme))
    , folders_(std::move(folders))
{
}

FreedesktopIconTheme::~FreedesktopIconTheme() = default;

std::shared_ptr<const FreedesktopIconTheme::Theme> FreedesktopIconTheme::themeNamed(const QString& name) const
{
    std::lock_guard lock(mutex_);
    if (auto it = themes_.constFind(name); it != themes_.constEnd())
        return *it;
    std::shared_ptr<Theme> theme;
    // A name that is not a folder's name is no theme (and never leaves the base folders).
    if (!name.isEmpty() && !name.contains(u'/') && name != QLatin1String(".") && name != QLatin1String("..")) {
        for (const QString& base : folders_.bases) {
            const QString index = base + u'/' + name + QStringLiteral("/index.theme");
            if (!QFileInfo::exists(index))
                continue;
            theme = std::make_shared<Theme>();
            const QHash<QString, Section> groups = readKeyFile(index);
            const Section header = groups.value(QStringLiteral("Icon Theme"));
            theme->parents = listValue(header.value(QStringLiteral("Inherits")));
            QStringList names = listValue(header.value(QStringLiteral("Directories")));
            names += listValue(header.value(QStringLiteral("ScaledDirectories")));
            names.removeDuplicates();
            theme->folderName = name;
            for (const QString& directoryName : names) {
                // A file records its directory and base folder in a few bits: the rest
                // of an index too large for them is not searched.
                if (theme->directories.size() > std::numeric_limits<quint16>::max())
                    break;
                const Section group = groups.value(directoryName);
                bool ok = false;
                Directory directory;
                directory.size = group.value(QStringLiteral("Size")).toInt(&ok);
                if (!ok || directory.size <= 0 || directoryName.contains(QLatin1String("..")))
                    continue;
                directory.scale = std::max(1, group.value(QStringLiteral("Scale"), QStringLiteral("1")).toInt());
                directory.minSize = group.value(QStringLiteral("MinSize")).toInt(&ok);
                if (!ok)
                    directory.minSize = directory.size;
                directory.maxSize = group.value(QStringLiteral("MaxSize")).toInt(&ok);
                if (!ok)
                    directory.maxSize = directory.size;
                directory.threshold = group.value(QStringLiteral("Threshold"), QStringLiteral("2")).toInt();
                const QString type = group.value(QStringLiteral("Type"), QStringLiteral("Threshold"));
                directory.type = type == QLatin1String("Fixed") ? Directory::Type::fixed
                    : type == QLatin1String("Scalable")         ? Directory::Type::scalable
                                                                : Directory::Type::threshold;
                theme->directories.append(directory);
                theme->directoryNames.append(directoryName);
            }
            // Every base folder may hold part of the theme; each folder is read once.
            struct Found {
                QString name;
                Theme::File file;
            };
            std::vector<Found> found;
            const int baseCount = static_cast<int>(std::min<qsizetype>(folders_.bases.size(), std::numeric_limits<quint8>::max() + 1));
            for (int b = 0; b < baseCount; ++b) {
                const QString root = folders_.bases[b] + u'/' + name + u'/';
                if (!QFileInfo(root).isDir())
                    continue;
                for (int d = 0; d < theme->directoryNames.size(); ++d) {
                    const QDir folder(root + theme->directoryNames[d]);
                    const QStringList entries = folder.entryList(QDir::Files | QDir::NoDotAndDotDot);
                    for (const QString& entry : entries) {
                        const qsizetype dot = entry.lastIndexOf(u'.');
                        if (dot <= 0)
                            continue;
                        const int rank = extensionRank(QStringView(entry).mid(dot + 1));
                        if (rank < 0)
                            continue;
                        found.push_back(Found { entry.left(dot),
                            Theme::File { static_cast<quint16>(d), static_cast<quint8>(b), static_cast<quint8>(rank) } });
                    }
                }
            }
            std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
                return std::tie(a.name, a.file.directory, a.file.base, a.file.extension)
                    < std::tie(b.name, b.file.directory, b.file.base, b.file.extension);
            });
            qsizetype characters = 0;
            for (std::size_t i = 0; i < found.size(); ++i)
                if (i == 0 || found[i].name != found[i - 1].name)
                    characters += found[i].name.size();
            theme->names.reserve(characters);
            theme->files.reserve(found.size());
            for (std::size_t i = 0; i < found.size(); ++i) {
                if (i == 0 || found[i].name != found[i - 1].name) {
                    theme->index.push_back(Theme::Name { static_cast<quint32>(theme->names.size()),
                        static_cast<quint32>(found[i].name.size()), static_cast<quint32>(theme->files.size()), 0 });
                    theme->names += found[i].name;
                }
                theme->files.push_back(found[i].file);
                ++theme->index.back().fileCount;
            }
            theme->index.shrink_to_fit();
            break;
        }
    }
    themes_.insert(name, theme);
    return theme;
}

QStringList FreedesktopIconTheme::searchedThemes() const
{
    QStringList names;
    for (const auto& theme : chain())
        names.append(theme.first);
    return names;
}

QList<std::pair<QString, std::shared_ptr<const FreedesktopIconTheme::Theme>>> FreedesktopIconTheme::chain() const
{
    {
        std::lock_guard lock(mutex_);
        if (chain_)
            return *chain_;
    }
    QList<std::pair<QString, std::shared_ptr<const Theme>>> order;
    // Depth first through the inherited themes, each theme once (a cycle ends there).
    std::function<void(const QString&)> visit = [&](const QString& name) {
        if (std::any_of(order.begin(), order.end(), [&](const auto& entry) { return entry.first == name; }))
            return;
        const auto theme = themeNamed(name);
        if (!theme)
            return;
        order.append({ name, theme });
        for (const QString& parent : theme->parents)
            visit(parent);
    };
    visit(theme_);
    visit(QStringLiteral("hicolor"));
    std::lock_guard lock(mutex_);
    chain_ = order;
    return order;
}

std::optional<QString> FreedesktopIconTheme::lookUp(const Theme& theme, const QString& name, int pixelSize) const
{
    const std::span<const Theme::File> files = theme.filesNamed(name);
    if (files.empty())
        return std::nullopt;
    const auto pathOf = [&](const Theme::File& file) {
        const QDir folder(folders_.bases[file.base] + u'/' + theme.folderName + u'/' + theme.directoryNames[file.directory]);
        return folder.filePath(name + u'.' + extensionOfRank(file.extension));
    };
    for (const Theme::File& file : files)
        if (theme.directories[file.directory].matches(pixelSize))
            return pathOf(file);
    // The closest size; between two as close, the larger one (scaled down it keeps its detail).
    const Theme::File* best = nullptr;
    int bestDistance = std::numeric_limits<int>::max();
    int bestPixels = 0;
    for (const Theme::File& file : files) {
        const Directory& directory = theme.directories[file.directory];
        const int distance = directory.distance(pixelSize);
        if (distance < bestDistance || (distance == bestDistance && directory.pixels() > bestPixels)) {
            best = &file;
            bestDistance = distance;
            bestPixels = directory.pixels();
        }
    }
    return best ? std::optional<QString>(pathOf(*best)) : std::nullopt;
}

std::optional<QString> FreedesktopIconTheme::looseFile(const QString& name) const
{
    std::lock_guard lock(mutex_);
    if (!loose_) {
        // The base folders' and the pixmaps folders' own pictures, by name with and without
        // extension; the first folder wins, and in a folder the theme's own formats first.
        QHash<QString, std::pair<int, QString>> ranked;
        int order = 0;
        for (const QString& root : folders_.bases + folders_.pixmaps) {
            const QDir folder(root);
            const QStringList entries = folder.entryList(QDir::Files | QDir::NoDotAndDotDot);
            for (const QString& entry : entries) {
                const qsizetype dot = entry.lastIndexOf(u'.');
                if (dot <= 0 || !readsFormat(entry.mid(dot + 1)))
                    continue;
                const int rank = extensionRank(entry.mid(dot + 1));
                const int score = order * 8 + (rank < 0 ? 7 : rank);
                for (const QString& key : { entry.left(dot), entry }) {
                    auto it = ranked.find(key);
                    if (it == ranked.end() || score < it->first)
                        ranked.insert(key, { score, folder.filePath(entry) });
                }
            }
            ++order;
        }
        loose_.emplace();
        for (auto it = ranked.cbegin(); it != ranked.cend(); ++it)
            loose_->insert(it.key(), it->second);
    }
    if (auto it = loose_->constFind(name); it != loose_->constEnd())
        return *it;
    return std::nullopt;
}

std::optional<QString> FreedesktopIconTheme::find(const QStringList& names, int pixelSize) const
{
    for (const auto& [themeName, theme] : chain())
        for (const QString& name : names)
            if (auto path = lookUp(*theme, name, pixelSize))
                return path;
    for (const QString& name : names)
        if (auto path = looseFile(name))
            return path;
    return std::nullopt;
}

void FreedesktopIconTheme::readFolders() const
{
    (void)chain();
    (void)looseFile(QString());
}

QStringList FreedesktopIconTheme::withGenericFallbacks(const QStringList& names)
{
    QStringList result;
    for (const QString& name : names)
        if (!name.isEmpty() && !result.contains(name))
            result.append(name);
    for (const QString& name : names) {
        QString current = name;
        for (qsizetype dash = current.lastIndexOf(u'-'); dash > 0; dash = current.lastIndexOf(u'-')) {
            current.truncate(dash);
            if (!result.contains(current))
                result.append(current);
        }
    }
    return result;
}

QImage FreedesktopIconTheme::load(const QString& path, int pixelSize)
{
    // Any entry may name any path: only a regular file of a picture's size is opened.
    const std::unique_ptr<PictureFile> picture = PictureFile::open(path);
    if (!picture || !picture->reader.canRead())
        return {};
    QImageReader& reader = picture->reader;
    const QSize natural = reader.size();
    const QSize box(pixelSize, pixelSize);
    const bool scalable = picture->isDrawing();
    // A drawing is drawn at the size asked for; a larger picture is decoded smaller where
    // its format can.
    if (natural.isValid() && (scalable || natural.width() > pixelSize || natural.height() > pixelSize))
        reader.setScaledSize(natural.scaled(box, Qt::KeepAspectRatio));
    else if (scalable)
        reader.setScaledSize(box);
    QImage image = picture->read();
    if (image.isNull())
        return {};
    if (image.width() > pixelSize || image.height() > pixelSize)
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace palvo
