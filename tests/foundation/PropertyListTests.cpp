#include "foundation/PropertyList.h"
#include "tests/support/HandBuiltPropertyLists.h"
#include "tests/support/TestWorld.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

using namespace palvo;

namespace {
PlistValue sample()
{
    PlistValue::Dictionary nested { { QStringLiteral("flag"), false }, { QStringLiteral("list"), PlistValue(QStringList { QStringLiteral("a"), QStringLiteral("é") }) } };
    return PlistValue(PlistValue::Dictionary {
        { QStringLiteral("bool"), true },
        { QStringLiteral("int"), 42 },
        { QStringLiteral("negative"), -7 },
        { QStringLiteral("big"), qint64(1) << 40 },
        { QStringLiteral("real"), 0.15 },
        { QStringLiteral("string"), QStringLiteral("Tab\t<&> \"quoted\" 100%") },
        { QStringLiteral("data"), QByteArray("\x00\x01\xff", 3) },
        { QStringLiteral("date"), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC) },
        { QStringLiteral("nested"), nested },
        { QStringLiteral("emptyArray"), PlistValue::Array {} },
    });
}
} // namespace

TEST(PropertyList, XmlAndBinaryRoundTripEveryKind)
{
    const PlistValue value = sample();
    for (const QByteArray& bytes : { plist::toXml(value), plist::toBinary(value) }) {
        QString error;
        auto parsed = plist::parse(bytes, &error);
        ASSERT_TRUE(parsed) << error.toStdString();
        EXPECT_TRUE(*parsed == value);
        EXPECT_EQ(parsed->value(QStringLiteral("negative")).asInteger(), -7);
        EXPECT_EQ(parsed->value(QStringLiteral("date")).asDate(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC));
    }
    EXPECT_TRUE(plist::toXml(value).startsWith("<?xml"));
}

// Dates are seconds since 2001 as a real number: before it they are negative, and
// a 32-bit count of seconds reaches only 1933 to 2069. The binary form keeps
// milliseconds; the XML form has whole seconds, the earlier second for a fraction.
TEST(PropertyList, DatesRoundTripAcrossTheWholeRange)
{
    struct Case {
        const char* date;
        const char* inXml;
    };
    const Case cases[] = {
        { "2024-01-01T01:02:03.456Z", "2024-01-01T01:02:03.000Z" },
        { "2001-01-01T00:00:00.000Z", "2001-01-01T00:00:00.000Z" },
        { "2000-12-31T23:59:59.500Z", "2000-12-31T23:59:59.000Z" },
        { "1990-01-01T00:00:00.500Z", "1990-01-01T00:00:00.000Z" },
        { "1969-07-20T20:17:40.250Z", "1969-07-20T20:17:40.000Z" },
        { "1900-01-01T00:00:00.000Z", "1900-01-01T00:00:00.000Z" },
        { "2100-01-01T12:00:00.000Z", "2100-01-01T12:00:00.000Z" },
        { "4001-01-01T00:00:00.000Z", "4001-01-01T00:00:00.000Z" },
    };
    auto dateIn = [](const std::optional<PlistValue>& parsed) {
        return parsed ? parsed->value(QStringLiteral("date")).asDate().value_or(QDateTime()).toString(Qt::ISODateWithMs).toStdString() : "unparsed";
    };
    for (const auto& c : cases) {
        const QDateTime date = QDateTime::fromString(QString::fromLatin1(c.date), Qt::ISODateWithMs);
        ASSERT_TRUE(date.isValid()) << c.date;
        const PlistValue value(PlistValue::Dictionary { { QStringLiteral("date"), date } });
        EXPECT_EQ(dateIn(plist::parse(plist::toBinary(value))), c.date) << "binary";
        EXPECT_EQ(dateIn(plist::parse(plist::toXml(value))), c.inXml) << plist::toXml(value).toStdString();
    }
}

TEST(PropertyList, RejectsWhatIsNotAPropertyList)
{
    for (const QByteArray& bytes : { QByteArray(), QByteArray("garbage"), QByteArray("{\"json\": true}"),
             QByteArray("<?xml version=\"1.0\"?><plist><dict><key>a</key>"), QByteArray("bplist00\x01\x02", 10) }) {
        QString error;
        EXPECT_FALSE(plist::parse(bytes, &error)) << bytes.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

// One bound for both forms: a document larger than it is refused before either reader
// sees it (an XML one used to be read whatever its size, taking seconds and hundreds of
// megabytes); one at the bound is read.
TEST(PropertyList, ADocumentLargerThanTheBoundIsRefusedInEitherForm)
{
    const QByteArray xml = plist::toXml(PlistValue(PlistValue::Dictionary { { QStringLiteral("palvo.tileSize"), 48 } }));
    const QByteArray xmlAtTheBound = xml + QByteArray(plist::kMaxDocumentBytes - xml.size(), ' ');
    const QByteArray binary = plist::toBinary(PlistValue(PlistValue::Dictionary { { QStringLiteral("blob"), QByteArray(qsizetype(plist::kMaxBinaryBytes), 'x') } }));
    const struct {
        const char* what;
        QByteArray bytes;
        bool read;
    } cases[] = {
        { "XML at the bound", xmlAtTheBound, true },
        { "XML one byte over the bound", xmlAtTheBound + ' ', false },
        { "binary over the bound, its text and data within its own limit", binary, false },
    };
    ASSERT_GT(binary.size(), plist::kMaxDocumentBytes);
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(plist::parse(c.bytes, &error).has_value(), c.read) << c.what << ": " << error.toStdString();
        if (!c.read) {
            EXPECT_EQ(error, QStringLiteral("larger than %1 bytes").arg(plist::kMaxDocumentBytes)) << c.what;
        }
    }
}

TEST(PropertyList, TextHoldingANulCharacterIsRefusedInsteadOfEndingTheProcess)
{
    // The library would abort on each of these; they must read as unreadable documents.
    const char* hexDocuments[] = {
        "3c706c6973743e3c737472696e673e003c2f737472696e673e3c2f706c6973743e",
        "62706c69737430306200e9000008000000000000010100000000000000010000000000000000000000000000000d",
        "62706c6973743030d101026200e9000009080b100000000000000101000000000000000300000000000000000000000000000011",
    };
    for (const char* hex : hexDocuments) {
        SCOPED_TRACE(hex);
        QString error;
        EXPECT_FALSE(plist::parse(QByteArray::fromHex(hex), &error));
        EXPECT_EQ(error, QStringLiteral("string with a NUL character"));
    }
    for (const char* xml : { "<plist><string>a&#0;b</string></plist>", "<plist><dict><key>&#x000;</key><true/></dict></plist>" }) {
        SCOPED_TRACE(xml);
        EXPECT_FALSE(plist::parse(QByteArray(xml)));
    }

    // Character references to anything else still read, and so does binary text written by us.
    const auto newline = plist::parse("<plist><string>a&#10;b&#x20;</string></plist>");
    ASSERT_TRUE(newline);
    EXPECT_EQ(newline->asString(), QStringLiteral("a\nb "));
    const PlistValue unicode(PlistValue::Dictionary { { QStringLiteral("ключ"), QStringLiteral("значение é") } });
    EXPECT_EQ(plist::parse(plist::toBinary(unicode)), unicode);
}

TEST(PropertyList, ReadsAHandWrittenXmlDocument)
{
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>autohide</key><true/>
  <key>tilesize</key><real>48</real>
  <key>orientation</key><string>left</string>
  <key>persistent-apps</key><array><dict><key>tile-type</key><string>file-tile</string></dict></array>
</dict></plist>)";
    auto parsed = plist::parse(xml);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->value(QStringLiteral("autohide")).asBool(), true);
    EXPECT_EQ(parsed->value(QStringLiteral("tilesize")).asInteger(), 48) << "an integral real reads as an integer";
    EXPECT_EQ(parsed->value(QStringLiteral("persistent-apps")).array().size(), 1u);
}

TEST(PropertyList, StrictAccessorsRejectOtherKinds)
{
    struct Case {
        PlistValue value;
        bool isBool, isInteger, isReal, isString;
    };
    const Case cases[] = {
        { true, true, false, false, false },
        { 1, false, true, true, false },
        { 2.0, false, true, true, false },
        { 2.5, false, false, true, false },
        { QStringLiteral("1"), false, false, false, true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.asBool().has_value(), c.isBool);
        EXPECT_EQ(c.value.asInteger().has_value(), c.isInteger);
        EXPECT_EQ(c.value.asReal().has_value(), c.isReal);
        EXPECT_EQ(c.value.asString().has_value(), c.isString);
    }
    EXPECT_FALSE(PlistValue(PlistValue::Array { PlistValue(QStringLiteral("a")), PlistValue(1) }).asStringList());
}

namespace {
// Builds a locale whose decimal separator is a comma (as in German or French) in the
// test's folder, from a self-contained source, and makes it the calling thread's
// locale while it lives. Empty when the machine cannot build locales.
class CommaDecimalLocale {
public:
    CommaDecimalLocale()
    {
        const QDir folder(test::temporaryFolder());
        QByteArray charmap = "<code_set_name> PALVO-ASCII\n<escape_char> /\n<mb_cur_min> 1\n<mb_cur_max> 1\nCHARMAP\n";
        for (int c = 0; c < 128; ++c)
            charmap += QString::asprintf("<U%04X> /x%02x\n", c, c).toLatin1();
        charmap += "END CHARMAP\n";
        const QByteArray source = "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\ngrouping 3;3\nEND LC_NUMERIC\n";
        if (!write(folder.filePath(QStringLiteral("comma.charmap")), charmap) || !write(folder.filePath(QStringLiteral("comma.src")), source))
            return;
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"), { QStringLiteral("-c"), QStringLiteral("-i"), folder.filePath(QStringLiteral("comma.src")),
                                                         QStringLiteral("-f"), folder.filePath(QStringLiteral("comma.charmap")), folder.filePath(QStringLiteral("comma")) });
        if (!localedef.waitForFinished(10000))
            return;
        const QByteArray previousPath = qgetenv("LOCPATH");
        qputenv("LOCPATH", QFile::encodeName(folder.path()));
        locale_ = newlocale(LC_NUMERIC_MASK, "comma", locale_t(nullptr));
        if (previousPath.isNull())
            qunsetenv("LOCPATH");
        else
            qputenv("LOCPATH", previousPath);
        if (locale_)
            previous_ = uselocale(locale_);
    }
    ~CommaDecimalLocale()
    {
        if (locale_) {
            uselocale(previous_);
            freelocale(locale_);
        }
    }
    explicit operator bool() const { return locale_ && std::strtod("1,5", nullptr) == 1.5; }

private:
    static bool write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    locale_t locale_ = nullptr;
    locale_t previous_ = nullptr;
};
} // namespace

// The application runs with the user's locale (Qt sets it at start-up); a comma as
// decimal separator must not change what a stored real reads as.
TEST(PropertyList, RealsReadTheSameUnderALocaleWithADecimalComma)
{
    CommaDecimalLocale comma;
    if (!comma)
        GTEST_SKIP() << "cannot build a locale on this machine";
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>tilesize</key><real>48.5</real><key>scale</key><real>-0.125</real></dict></plist>)";
    auto parsed = plist::parse(xml);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->value(QStringLiteral("tilesize")).asReal(), 48.5);
    EXPECT_EQ(parsed->value(QStringLiteral("scale")).asReal(), -0.125);

    const PlistValue value(PlistValue::Dictionary { { QStringLiteral("magnification"), 1.75 } });
    auto reread = plist::parse(plist::toXml(value));
    ASSERT_TRUE(reread);
    EXPECT_TRUE(*reread == value) << plist::toXml(value).toStdString();
    EXPECT_EQ(std::strtod("1,5", nullptr), 1.5) << "the caller's locale is restored";
}

TEST(PropertyList, DatesThatCannotBeWrittenAgainAreUnreadable)
{
    // The year -1 used to be written as "-1-12-31T…", which reads back as 1899.
    EXPECT_FALSE(plist::parse("<plist><date>0%2-05-06T07:08:09Z</date></plist>"));
    const auto kept = plist::parse("<plist><array><date>0%2-05-06T07:08:09Z</date><date>2024-05-06T07:08:09Z</date></array></plist>");
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->array().size(), 1u);
    EXPECT_EQ(kept->array().front().asDate(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC));
}

// The library frees a tree by recursion and reads the binary form by recursion too, so a
// document nested a few hundred thousand levels deep used to end the process; it must be
// refused before the library builds anything.
TEST(PropertyList, NestingBeyondTheLimitIsRefusedBeforeTheLibraryBuildsTheTree)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        { "XML, one level too deep", test::nestedXmlArrays(plist::kMaxNesting + 1) },
        { "XML, 200000 levels (3 MB)", test::nestedXmlArrays(200000) },
        { "binary, one level too deep", test::nestedBinaryArrays(plist::kMaxNesting + 1) },
        { "binary, 120000 levels", test::nestedBinaryArrays(120000) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(plist::parse(c.bytes, &error));
        EXPECT_EQ(error, QStringLiteral("nested deeper than 512 levels"));
    }

    // At the limit every level is there, down to the innermost value.
    for (const QByteArray& bytes : { test::nestedXmlArrays(plist::kMaxNesting), test::nestedBinaryArrays(plist::kMaxNesting) }) {
        QString error;
        const auto parsed = plist::parse(bytes, &error);
        ASSERT_TRUE(parsed) << error.toStdString();
        PlistValue level = *parsed;
        int depth = 0;
        while (level.isArray() && !level.array().empty()) {
            ++depth;
            level = level.array().front();
        }
        EXPECT_EQ(depth, bytes.startsWith("bplist") ? plist::kMaxNesting : plist::kMaxNesting - 1) << "the XML's innermost array is empty";
        EXPECT_EQ(plist::parse(plist::toBinary(*parsed)), parsed) << "and it writes and reads again";
    }
}

// Markup the library skips is skipped by the measure too; markup whose end the two could
// see in different places (a quote in a processing instruction hiding "?>", an internal
// document type subset) is refused, since a closing tag counted that the library never
// sees would hide real depth.
TEST(PropertyList, MarkupThatCouldHideDepthIsRefusedAndCommentsAreSkipped)
{
    const QByteArray deep = test::nestedXmlArrays(plist::kMaxNesting + 40);
    const qsizetype root = deep.indexOf("<array>");
    const QByteArray fakeClosers = QByteArray("</array>").repeated(50);
    const QByteArray hidden[] = {
        QByteArray("<?pi \"?>") + fakeClosers + "\"?>",
        QByteArray("<!DOCTYPE plist [") + fakeClosers + "]>",
        QByteArray("<plist version=\"") + fakeClosers + "\">",
    };
    for (const QByteArray& markup : hidden) {
        SCOPED_TRACE(markup.left(24).toStdString());
        QByteArray bytes = deep;
        bytes.insert(root, markup);
        QString error;
        EXPECT_FALSE(plist::parse(bytes, &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("markup the reader cannot follow")) || error == QStringLiteral("nested deeper than 512 levels"))
            << error.toStdString();
    }

    // Closing tags inside a comment or a value's character data close nothing.
    QByteArray commented = deep;
    commented.insert(root, QByteArray("<!--") + fakeClosers + "-->");
    QString error;
    EXPECT_FALSE(plist::parse(commented, &error));
    EXPECT_EQ(error, QStringLiteral("nested deeper than 512 levels"));
    const auto ordinary = plist::parse(R"(<?xml version="1.0"?><!-- written by hand -->
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict><key>a</key><string><![CDATA[</dict></plist>]]> <!-- </dict> --></string><key>b</key><array/></dict></plist>)");
    ASSERT_TRUE(ordinary);
    EXPECT_EQ(ordinary->value(QStringLiteral("a")).asString(), QStringLiteral("</dict></plist> "));
    EXPECT_TRUE(ordinary->value(QStringLiteral("b")).isArray());
}

// The library copies a binary object at every reference to it: a file of a few hundred
// bytes could stand for millions of values or gigabytes of text.
TEST(PropertyList, BinaryObjectsSharedBeyondTheLimitsAreRefusedBeforeTheyAreCopied)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* error;
    };
    const test::BinaryObject one { test::kBinaryInteger, 0, {}, QByteArray(1, '\1') };
    const test::BinaryObject megabyte { test::kBinaryAscii, 1 << 20, {}, QByteArray(1 << 20, 'x') };
    const Case cases[] = {
        { "2^17 leaves under 17 levels of pairs", test::sharedBinaryArrays(17, 2, one),
            "more than 131072 values once shared objects count at each use" },
        { "one megabyte of text 33 times", test::sharedBinaryArrays(1, 33, megabyte),
            "more than 33554432 bytes of text and data once shared objects count at each use" },
        { "an array inside itself", test::binaryPropertyList({ { test::kBinaryArray, 1, { 0 }, {} } }), "an object that contains itself" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(plist::parse(c.bytes, &error));
        EXPECT_EQ(error, QString::fromLatin1(c.error));
    }

    // Sharing within the limits reads as the copies it stands for.
    const auto shared = plist::parse(test::sharedBinaryArrays(3, 4, one));
    ASSERT_TRUE(shared);
    ASSERT_EQ(shared->array().size(), 4u);
    ASSERT_EQ(shared->array().back().array().back().array().size(), 4u);
    EXPECT_EQ(shared->array().back().array().back().array().back().asInteger(), 1);
}
