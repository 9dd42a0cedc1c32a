/*
 * Checks the raw bytes of an XML or binary property list before a tree is built from them, and
 * builds none itself. The XML check is one forward pass that keeps a stack of open containers and
 * refuses markup it cannot match. The binary check validates the trailer, then follows references
 * from the root with an explicit stack, remembering what each finished container measured so that
 * a shared one is charged again without being walked again. Both return none to accept and a
 * reason to refuse. The NUL checks are separate passes that do not rely on the structure checks
 * having run.
 */
#include "foundation/PropertyListScan.h"

#include "foundation/PropertyList.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <string_view>
#include <vector>

namespace palvo::plist::scan {

namespace {

QString tooDeep() { return QStringLiteral("nested deeper than %1 levels").arg(kMaxNesting); }

// ---- XML ----

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Elements that hold text rather than other elements. A "key" is treated like any other value
// here, so the pairing of keys with values is not checked.
bool isValueTag(std::string_view tag)
{
    for (std::string_view known : { "key", "string", "data", "date", "integer", "real", "true", "false" })
        if (tag == known)
            return true;
    return false;
}

// Walks the markup the way the library reads it. The library reads markup that this scan
// does not (a quote inside a tag that hides a '>', an internal document type subset, an
// element it does not know); such a document is refused rather than measured wrongly,
// since a closing tag the library never sees would make the depth look smaller than it is.
class XmlScan {
public:
    explicit XmlScan(const QByteArray& bytes)
        : at_(bytes.constData())
        , end_(bytes.constData() + bytes.size())
    {
    }

    // Consumes the document from `at_`, so one scanner serves one call. Reaching the end with
    // containers still open is accepted, because each level was already counted when it opened.
    std::optional<QString> fault()
    {
        std::vector<char> open; // 'p' plist, 'a' array, 'd' dict
        // Counts the 'a' and 'd' entries of `open`; a plist wrapper takes no level.
        int depth = 0;
        for (;;) {
            while (at_ < end_ && isSpace(*at_))
                ++at_;
            if (at_ == end_)
                return std::nullopt;
            if (*at_ != '<')
                return unfollowable("text between elements");
            if (startsWith(at_, "<?")) {
                // The library skips quoted text while it looks for the end.
                const char* close = find(at_ + 2, "?>");
                // An odd number of quotes means the marker found lies inside quoted text. In <?x
                // a="?>"?> the first "?>" comes after one quote, so the instruction is refused
                // instead of being ended too early.
                if (close == end_ || !evenQuotes(at_, close))
                    return unfollowable("processing instruction");
                at_ = close + 2;
            } else if (startsWith(at_, "<!--")) {
                // The search starts after the four opening characters so that their dashes cannot
                // also serve as the end: "<!-->" does not close itself.
                if (!skipPast(at_ + 4, "-->"))
                    return unfollowable("comment");
            } else if (startsWith(at_, "<!DOCTYPE")) {
                const char* close = find(at_ + 9, ">");
                // A '[' before the '>' starts an internal subset, whose own declarations contain
                // '>' and would end the search too soon.
                if (close == end_ || std::find(at_, close, '[') != close || !evenQuotes(at_, close))
                    return unfollowable("document type");
                at_ = close + 1;
            } else if (startsWith(at_, "<!")) {
                // Must stay after the comment and document type tests, since both of those also
                // begin with "<!".
                return unfollowable("declaration");
            } else if (auto problem = tag(open, depth)) {
                return problem;
            }
        }
    }

private:
    static QString unfollowable(const char* what) { return QStringLiteral("markup the reader cannot follow (%1)").arg(QLatin1StringView(what)); }

    bool startsWith(const char* at, std::string_view text) const
    {
        // The length is compared first so that std::equal never reads past the end. `at` may equal
        // `end_` but must not lie beyond it, or the unsigned difference would become huge.
        return static_cast<std::size_t>(end_ - at) >= text.size() && std::equal(text.begin(), text.end(), at);
    }
    // The first `marker` at or after `from`; the end when there is none.
    const char* find(const char* from, std::string_view marker) const
    {
        const std::string_view rest(from, static_cast<std::size_t>(end_ - from));
        const std::size_t found = rest.find(marker);
        return found == std::string_view::npos ? end_ : from + found;
    }
    // Moves `at_` just past the marker, or leaves it where it was when the marker is not found.
    bool skipPast(const char* from, std::string_view marker)
    {
        const char* found = find(from, marker);
        if (found == end_)
            return false;
        at_ = found + marker.size();
        return true;
    }
    static bool evenQuotes(const char* from, const char* to) { return std::count(from, to, '"') % 2 == 0; }

    // One tag at `at_`: containers open and close levels, a value's text is skipped.
    std::optional<QString> tag(std::vector<char>& open, int& depth)
    {
        const char* name = at_ + 1;
        const char* nameEnd = name;
        // The name runs up to white space or a bracket, so it keeps a leading '/' and, in
        // "<dict/>", the trailing one as well.
        while (nameEnd < end_ && !isSpace(*nameEnd) && *nameEnd != '<' && *nameEnd != '>')
            ++nameEnd;
        const char* close = nameEnd;
        while (close < end_ && *close != '<' && *close != '>')
            ++close;
        // Stopping at '<' refuses a tag that is never closed. An odd quote count refuses one like
        // <array a=">">, where the '>' found is part of an attribute.
        if (close == end_ || *close == '<' || !evenQuotes(nameEnd, close))
            return unfollowable("tag");
        const bool empty = close[-1] == '/';
        std::string_view tag(name, static_cast<std::size_t>(nameEnd - name));
        // "<dict/>" yields the name "dict/" and loses its slash here, while "<dict />" already
        // yields "dict"; `empty` is true for both.
        if (empty && tag.ends_with('/'))
            tag.remove_suffix(1);
        at_ = close + 1;

        const auto containerKind = [](std::string_view name) -> char {
            return name == "plist" ? 'p' : name == "array" ? 'a' : name == "dict" ? 'd' : 0;
        };
        if (tag.starts_with('/')) {
            const char kind = containerKind(tag.substr(1));
            // Only containers are closed here, because the loop below consumes a value's closing
            // tag together with its text. The kind must match the innermost open container, so
            // "<array><dict></array>" is refused.
            if (empty || !kind || open.empty() || open.back() != kind)
                return unfollowable("closing tag");
            open.pop_back();
            if (kind != 'p')
                --depth;
            return std::nullopt;
        }
        if (const char kind = containerKind(tag)) {
            if (empty) // an empty array or dictionary opens no level; an empty plist is an error
                return kind == 'p' ? std::optional(unfollowable("empty plist")) : std::nullopt;
            // The plist test comes first so that a plist does not raise `depth`. Level 512 is
            // accepted and level 513 refused.
            if (kind != 'p' && ++depth > kMaxNesting)
                return tooDeep();
            open.push_back(kind);
            return std::nullopt;
        }
        if (!isValueTag(tag))
            return unfollowable("element");
        if (empty)
            return std::nullopt;
        // The value's text, with comments and character data in it, up to its closing tag.
        for (;;) {
            // Without a further '<' this yields `end_`, where no prefix matches, so an unclosed
            // value falls through to the last refusal.
            const char* markup = std::find(at_, end_, '<');
            if (startsWith(markup, "<!--")) {
                if (!skipPast(markup + 4, "-->"))
                    return unfollowable("comment");
            } else if (startsWith(markup, "<![CDATA[")) {
                if (!skipPast(markup + 9, "]]>"))
                    return unfollowable("character data");
            } else if (startsWith(markup, "</") && startsWith(markup + 2, tag)) {
                const char* after = markup + 2 + tag.size();
                while (after < end_ && isSpace(*after))
                    ++after;
                // The prefix test alone would take "</strings>" as the end of "string"; requiring
                // '>' after optional white space rules that out, and still allows "</string >".
                if (after == end_ || *after != '>')
                    return unfollowable("closing tag");
                at_ = after + 1;
                return std::nullopt;
            } else {
                return unfollowable("markup inside a value");
            }
        }
    }

    // Both pointers refer to the caller's array, which must stay alive and unchanged during the
    // scan. `at_` only moves forward.
    const char* at_;
    const char* const end_;
};

// ---- Binary ----

constexpr quint64 kTrailerSize = 32;
constexpr quint64 kHeaderSize = 8; // "bplist00"

// Reads a big-endian unsigned integer of `size` bytes at `at`; false when it does not fit
// in the document.
bool readBigEndian(const QByteArray& bytes, quint64 at, quint64 size, quint64& value)
{
    // `at` is checked before the subtraction so that it cannot wrap, and `size` is compared with
    // the bytes left because `at + size` could. With 40 bytes, reading 4 at 38 fails since only 2
    // remain.
    if (size == 0 || size > 8 || at > static_cast<quint64>(bytes.size()) || size > static_cast<quint64>(bytes.size()) - at)
        return false;
    value = 0;
    // The bytes 01 02 give 1, then 1 * 256 + 2 = 258. The unsigned cast keeps a byte of 0x80 or
    // more from being sign-extended over the higher bits.
    for (quint64 i = 0; i < size; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<qsizetype>(at + i)]);
    return true;
}

// The trailer's description of the document, checked as the library checks it.
struct BinaryLayout {
    // Bytes per entry of the offset table; `referenceSize` is the bytes per object number inside a
    // container.
    quint64 offsetSize = 0;
    quint64 referenceSize = 0;
    quint64 objectCount = 0;
    quint64 root = 0;
    quint64 table = 0; // where the offset table starts; every object lies before it
};

std::optional<BinaryLayout> binaryLayout(const QByteArray& bytes)
{
    const auto size = static_cast<quint64>(bytes.size());
    if (size < kHeaderSize + kTrailerSize)
        return std::nullopt;
    const quint64 trailer = size - kTrailerSize;
    BinaryLayout layout;
    layout.offsetSize = static_cast<unsigned char>(bytes[static_cast<qsizetype>(trailer + 6)]);
    layout.referenceSize = static_cast<unsigned char>(bytes[static_cast<qsizetype>(trailer + 7)]);
    if (!readBigEndian(bytes, trailer + 8, 8, layout.objectCount) || !readBigEndian(bytes, trailer + 16, 8, layout.root)
        || !readBigEndian(bytes, trailer + 24, 8, layout.table))
        return std::nullopt;
    // Has to come before the table check below, which divides by `offsetSize`.
    if (layout.offsetSize == 0 || layout.offsetSize > 8 || layout.referenceSize == 0 || layout.referenceSize > 8)
        return std::nullopt;
    if (layout.objectCount == 0 || layout.root >= layout.objectCount)
        return std::nullopt;
    // Dividing avoids a product that could overflow on a huge count. With the table at 50, the
    // trailer at 68 and 2-byte offsets, at most 9 objects fit. From here on, the table entry of
    // any index below `objectCount` lies before the trailer.
    if (layout.table < kHeaderSize || layout.table >= trailer || layout.objectCount > (trailer - layout.table) / layout.offsetSize)
        return std::nullopt;
    return layout;
}

// An object's type (the marker's high four bits), its length (the low four bits, or the
// integer that follows when they are all set) and where its contents start.
struct ObjectHead {
    int type = 0;
    quint64 length = 0;
    quint64 contents = 0;
};

constexpr int kData = 0x4, kAscii = 0x5, kUtf16 = 0x6, kUtf8 = 0x7, kArray = 0xa, kSet = 0xc, kDictionary = 0xd;

bool hasLength(int type)
{
    return type == kData || type == kAscii || type == kUtf16 || type == kUtf8 || type == kArray || type == kSet || type == kDictionary;
}
bool isContainer(int type) { return type == kArray || type == kSet || type == kDictionary; }

// `index` must be below `objectCount`. The contents may turn out to start beyond the table, so
// callers compare `contents` with `layout.table` before subtracting.
std::optional<ObjectHead> objectHead(const QByteArray& bytes, const BinaryLayout& layout, quint64 index)
{
    quint64 offset = 0;
    if (!readBigEndian(bytes, layout.table + index * layout.offsetSize, layout.offsetSize, offset) || offset < kHeaderSize || offset >= layout.table)
        return std::nullopt;
    const auto marker = static_cast<unsigned char>(bytes[static_cast<qsizetype>(offset)]);
    ObjectHead head { marker >> 4, quint64(marker & 0x0f), offset + 1 };
    // A marker 0x5f followed by 0x10 0x20 is type 5 with its length in one further byte: the
    // length is 32 and the contents start 3 bytes after the marker. The low bits of the length
    // marker are a power of two, so 0 to 3 mean 1, 2, 4 or 8 bytes.
    if (head.length == 0x0f && hasLength(head.type)) {
        quint64 lengthMarker = 0;
        if (!readBigEndian(bytes, head.contents, 1, lengthMarker) || (lengthMarker >> 4) != 0x1 || (lengthMarker & 0x0f) > 3)
            return std::nullopt;
        const quint64 lengthSize = quint64(1) << (lengthMarker & 0x0f);
        if (!readBigEndian(bytes, head.contents + 1, lengthSize, head.length))
            return std::nullopt;
        head.contents += 1 + lengthSize;
    }
    return head;
}

// What a value costs once read: the levels of containers it holds (0 for a scalar), the
// values in it (itself included) and the bytes of text and data.
struct Measure {
    quint64 height = 0;
    quint64 values = 0;
    quint64 bytes = 0;
};

// The bytes a scalar object holds; none when they run past the objects.
std::optional<quint64> scalarBytes(const ObjectHead& head, const BinaryLayout& layout)
{
    // A UTF-16 length counts two-byte units. With 10 bytes left before the table, 5 units fit and
    // 6 are refused. Types without a length count as zero bytes.
    const quint64 unit = head.type == kUtf16 ? 2 : 1;
    const quint64 length = hasLength(head.type) ? head.length : 0;
    if (head.contents > layout.table || length > (layout.table - head.contents) / unit)
        return std::nullopt;
    return length * unit;
}

// Follows the references from the root, measuring each container once (a container
// referenced again costs what it cost the first time) and without recursion.
class BinaryScan {
public:
    BinaryScan(const QByteArray& bytes, const BinaryLayout& layout)
        : bytes_(bytes)
        , layout_(layout)
    {
    }

    // Each turn of the loop either closes the innermost container or takes its next reference, so
    // the depth of the document costs heap space in `path_` and not call stack.
    std::optional<QString> fault()
    {
        const auto root = objectHead(bytes_, layout_, layout_.root);
        if (!root)
            return malformed();
        // A scalar root is counted once, so it holds no more bytes than the document itself and
        // only its bounds need checking.
        if (!isContainer(root->type))
            return scalarBytes(*root, layout_) ? std::nullopt : std::optional(malformed());
        if (auto problem = open(layout_.root, *root))
            return problem;
        while (!path_.empty()) {
            Frame& frame = path_.back();
            if (frame.next == frame.references) {
                // Copied out before the pop, which destroys the frame. The index then leaves
                // `onPath_`, so that a later reference to this container is read as sharing and
                // not as a cycle.
                const Measure measured = frame.measure;
                const quint64 index = frame.index;
                path_.pop_back();
                onPath_.remove(index);
                measured_.insert(index, measured);
                if (path_.empty())
                    return std::nullopt;
                // After the pop the innermost container is the parent, which is charged for the
                // one just finished.
                if (auto problem = add(measured))
                    return problem;
                continue;
            }
            quint64 child = 0;
            if (!readBigEndian(bytes_, frame.first + frame.next * layout_.referenceSize, layout_.referenceSize, child) || child >= layout_.objectCount)
                return malformed();
            // Advanced before `open`, which may grow `path_` and leave `frame` dangling. When the
            // child is finished, the parent resumes at the following reference.
            ++frame.next;
            // This keeps the work small while the count still grows. Take arrays that each refer
            // twice to the next, with an integer at the bottom: they measure 3, 7, 15 values and
            // so on. The sixteenth reaches 131071, just within the limit, and the seventeenth is
            // refused.
            if (const auto known = measured_.constFind(child); known != measured_.constEnd()) {
                if (auto problem = add(*known))
                    return problem;
                continue;
            }
            const auto head = objectHead(bytes_, layout_, child);
            if (!head)
                return malformed();
            if (isContainer(head->type)) {
                if (auto problem = open(child, *head))
                    return problem;
                continue;
            }
            const auto bytes = scalarBytes(*head, layout_);
            if (!bytes)
                return malformed();
            if (auto problem = add(Measure { 0, 1, *bytes }))
                return problem;
        }
        return std::nullopt;
    }

private:
    struct Frame {
        quint64 index = 0;
        quint64 first = 0; // where its references start
        quint64 references = 0;
        quint64 next = 0;
        Measure measure;
    };

    static QString malformed() { return QStringLiteral("malformed property list"); }

    std::optional<QString> open(quint64 index, const ObjectHead& head)
    {
        // `path_` already holds the enclosing containers, so with 512 of them open this one would
        // be level 513. An empty container takes a level too.
        if (path_.size() >= static_cast<std::size_t>(kMaxNesting))
            return tooDeep();
        // A container gets into `measured_` only once it is finished, so a reference back to an
        // open one always arrives here.
        if (onPath_.contains(index))
            return QStringLiteral("an object that contains itself");
        // A dictionary refers to its keys, then to its values.
        const quint64 perEntry = head.type == kDictionary ? 2 : 1;
        // The number of references that fit before the table. With contents at 12, the table at 40
        // and 2-byte references there is room for 14, hence 7 dictionary entries. Checking by
        // division also keeps the multiplication below from overflowing.
        const quint64 room = head.contents <= layout_.table ? (layout_.table - head.contents) / layout_.referenceSize : 0;
        if (head.length > room / perEntry)
            return malformed();
        // A container starts with height 1 and one value, both standing for itself.
        path_.push_back(Frame { index, head.contents, head.length * perEntry, 0, Measure { 1, 1, 0 } });
        onPath_.insert(index);
        return std::nullopt;
    }

    // Adds a measured value to the innermost open container.
    std::optional<QString> add(const Measure& value)
    {
        Measure& container = path_.back().measure;
        // Needed although `open` checks the depth, because a remembered container can be met again
        // further down than where it was measured. One of height 10 fits under 502 open containers
        // but not under 503.
        if (path_.size() + value.height > static_cast<std::size_t>(kMaxNesting))
            return tooDeep();
        container.height = std::max(container.height, value.height + 1);
        container.values += value.values;
        container.bytes += value.bytes;
        // Checked after every addition, so the totals stay close to the limits and the sums cannot
        // wrap.
        if (container.values > kMaxBinaryValues)
            return QStringLiteral("more than %1 values once shared objects count at each use").arg(kMaxBinaryValues);
        if (container.bytes > kMaxBinaryBytes)
            return QStringLiteral("more than %1 bytes of text and data once shared objects count at each use").arg(kMaxBinaryBytes);
        return std::nullopt;
    }

    const QByteArray& bytes_;
    const BinaryLayout& layout_;
    std::vector<Frame> path_;
    // The indexes of the frames in `path_`, kept for a quick cycle test. The two must change
    // together.
    QSet<quint64> onPath_;
    QHash<quint64, Measure> measured_;
};

} // namespace

std::optional<QString> xmlStructureFault(const QByteArray& bytes) { return XmlScan(bytes).fault(); }

std::optional<QString> binaryStructureFault(const QByteArray& bytes)
{
    const auto layout = binaryLayout(bytes);
    if (!layout)
        return QStringLiteral("malformed property list");
    return BinaryScan(bytes, *layout).fault();
}

bool xmlHoldsNulCharacter(const QByteArray& bytes)
{
    if (bytes.contains('\0'))
        return true;
    // The search ignores context, so a reference written inside a comment or character data counts
    // as well.
    for (qsizetype at = bytes.indexOf("&#"); at >= 0; at = bytes.indexOf("&#", at + 2)) {
        qsizetype i = at + 2;
        const bool hex = i < bytes.size() && (bytes[i] == 'x' || bytes[i] == 'X');
        if (hex)
            ++i;
        const qsizetype digits = i;
        while (i < bytes.size() && bytes[i] == '0')
            ++i;
        // True when the digits are all zeros: "&#x00;" matches, "&#010;" stops at the 1, and "&#;"
        // has no digits at all.
        if (i > digits && i < bytes.size() && bytes[i] == ';')
            return true;
    }
    return false;
}

bool binaryHoldsNulCharacter(const QByteArray& bytes)
{
    const auto layout = binaryLayout(bytes);
    if (!layout)
        return false;
    // Goes through the whole offset table and not from the root, so a string that nothing refers
    // to is examined too. An object whose head cannot be read is passed over.
    for (quint64 object = 0; object < layout->objectCount; ++object) {
        const auto head = objectHead(bytes, *layout, object);
        if (!head || (head->type != kAscii && head->type != kUtf16 && head->type != kUtf8))
            continue;
        const quint64 unit = head->type == kUtf16 ? 2 : 1;
        if (head->contents > layout->table)
            continue;
        // Clamps the string to the space before the table, in whole units. With contents at 30,
        // the table at 41 and 9 UTF-16 units claimed, 5 fit and the end is 40.
        const quint64 end = head->contents + std::min(head->length, (layout->table - head->contents) / unit) * unit;
        for (quint64 at = head->contents; at + unit <= end; at += unit) {
            // A UTF-16 unit is zero only when both its bytes are: 00 41 is a letter. Stepping by
            // whole units keeps the two middle zeros of 01 00 00 41 from being taken for a
            // character.
            const bool zero = unit == 2 ? bytes[static_cast<qsizetype>(at)] == 0 && bytes[static_cast<qsizetype>(at + 1)] == 0
                                        : bytes[static_cast<qsizetype>(at)] == 0;
            if (zero)
                return true;
        }
    }
    return false;
}

} // namespace palvo::plist::scan
