/*
 * Checks how the Dock's saved visibility settings are read from loose property list values, turned
 * into typed records and kept in a state file. The tests climb in layers: single values go through
 * the three parsers, single values become records and come back, a whole snapshot makes the same
 * trip, and then complete files are written, parsed and refused. Later layers build their input
 * with the encoders checked earlier, so a failure near the top can cause others below. File
 * parsing takes a set of reader rules, and the application and the watchdog differ in whether a
 * state without a snapshot counts.
 */
#include "foundation/Log.h"
#include "foundation/PropertyList.h"
#include "tests/app_services/PlistPrinting.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"
#include "watchdog/shared/SystemDockVisibilityState.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace palvo;
using palvo::test::writeFile;

namespace {

// Decodes as UTF-8 explicitly, so a table row can hold a character outside ASCII and reach the
// parser as one QString character.
QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// Gives a braced list of pairs a definite dictionary type, so table rows can nest records inside
// records where a PlistValue or a Dictionary is expected.
PlistValue::Dictionary dict(std::initializer_list<std::pair<const QString, PlistValue>> entries)
{
    return PlistValue::Dictionary(entries);
}


} // namespace

// ---- The three value parsers, on one table ----

struct ParserCase {
    const char* name;
    PlistValue input;
    // An empty optional means the parser must decline the input, which is not the same as false or
    // zero. Text "0" expects false, 0 and 0.0, while "truth" expects nothing from all three.
    std::optional<bool> boolean;
    std::optional<qint64> integer;
    std::optional<double> real;
};

// Each input goes to all three parsers because their answers are independent. The real 0.5 is true
// as a Boolean although its integer is 0, so truth is not taken from the truncated number. The
// text "+42" is a number for two parsers but no Boolean, since "1" and "0" are the only numeric
// texts here that give one.
TEST(SystemDockStateParsers, ReadEveryKindOfValueAsTheStateFileRulesSay)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    // Neighbours at the 64-bit edges share one expected real: a double cannot hold
    // 9223372036854775807, so that literal rounds to 9223372036854775808.0, and the integer column
    // alone tells the two rows apart. The NUL rows pass an explicit length because a plain C
    // string would end at the NUL. The literal "\0" "1" is split so that the compiler does not
    // read \01 as a single octal escape.
    const ParserCase cases[] = {
        { "Boolean true", PlistValue(true), true, 1, 1.0 },
        { "Boolean false", PlistValue(false), false, 0, 0.0 },
        { "integer zero", PlistValue(0), false, 0, 0.0 },
        { "negative integer", PlistValue(-3), true, -3, -3.0 },
        { "real truncates toward zero", PlistValue(-2.9), true, -2, -2.9 },
        { "small real is true", PlistValue(0.5), true, 0, 0.5 },
        { "real beyond 64 bits names no integer", PlistValue(1e300), true, std::nullopt, 1e300 },
        { "upper-case YES", PlistValue("YES"), true, std::nullopt, std::nullopt },
        { "mixed-case No", PlistValue("No"), false, std::nullopt, std::nullopt },
        { "text 1", PlistValue("1"), true, 1, 1.0 },
        { "text 0", PlistValue("0"), false, 0, 0.0 },
        { "no trimming", PlistValue(" true"), std::nullopt, std::nullopt, std::nullopt },
        { "other word", PlistValue("truth"), std::nullopt, std::nullopt, std::nullopt },
        { "plus sign", PlistValue("+42"), std::nullopt, 42, 42.0 },
        { "minus zero", PlistValue("-0"), std::nullopt, 0, 0.0 },
        { "lone plus", PlistValue("+"), std::nullopt, std::nullopt, std::nullopt },
        { "lone minus", PlistValue("-"), std::nullopt, std::nullopt, std::nullopt },
        { "empty text", PlistValue(""), std::nullopt, std::nullopt, std::nullopt },
        { "space inside digits", PlistValue("4 2"), std::nullopt, std::nullopt, std::nullopt },
        { "largest 64-bit", PlistValue("9223372036854775807"), std::nullopt, max, 9223372036854775807.0 },
        { "one past the largest", PlistValue("9223372036854775808"), std::nullopt, std::nullopt, 9223372036854775808.0 },
        { "smallest 64-bit", PlistValue("-9223372036854775808"), std::nullopt, min, -9223372036854775808.0 },
        { "one below the smallest", PlistValue("-9223372036854775809"), std::nullopt, std::nullopt, -9223372036854775809.0 },
        { "decimal text", PlistValue("0.75"), std::nullopt, std::nullopt, 0.75 },
        { "leading space", PlistValue(" 0.75"), std::nullopt, std::nullopt, std::nullopt },
        { "leading tab", PlistValue("\t0.75"), std::nullopt, std::nullopt, std::nullopt },
        { "leading line feed", PlistValue("\n1"), std::nullopt, std::nullopt, std::nullopt },
        { "trailing letter", PlistValue("0.75x"), std::nullopt, std::nullopt, std::nullopt },
        { "trailing space", PlistValue("0.75 "), std::nullopt, std::nullopt, std::nullopt },
        { "NUL inside", PlistValue(QString::fromUtf8("0.5\0", 4)), std::nullopt, std::nullopt, std::nullopt },
        { "leading NUL", PlistValue(QString::fromUtf8("\0" "1", 2)), std::nullopt, std::nullopt, std::nullopt },
        { "exponent", PlistValue("1e3"), std::nullopt, std::nullopt, 1000.0 },
        { "other script's digit", PlistValue(text("\u0661")), std::nullopt, std::nullopt, std::nullopt },
        { "no value", PlistValue(), std::nullopt, std::nullopt, std::nullopt },
        { "data", PlistValue(QByteArray("1")), std::nullopt, std::nullopt, std::nullopt },
        { "array", PlistValue(PlistValue::Array { PlistValue(1) }), std::nullopt, std::nullopt, std::nullopt },
        { "date", PlistValue(plist::referenceDate()), std::nullopt, std::nullopt, std::nullopt },
    };
    for (const ParserCase& c : cases) {
        // Names the row in failure messages, since the expectations below share the same source
        // lines for the whole table.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseBoolValue(c.input), c.boolean);
        EXPECT_EQ(parseIntegerValue(c.input), c.integer);
        EXPECT_EQ(parseDoubleValue(c.input), c.real);
    }
}

// NaN and infinity have no integer to truncate to, so they must be caught before any conversion:
// casting them to qint64 is undefined behaviour in C++. The lower limit, -2^63, is exactly
// representable as a double and has to be accepted.
TEST(SystemDockStateParsers, RealsWithoutAnIntegralValueGiveNoInteger)
{
    EXPECT_EQ(parseIntegerValue(PlistValue(std::nan(""))), std::nullopt);
    EXPECT_EQ(parseIntegerValue(PlistValue(-std::numeric_limits<double>::infinity())), std::nullopt);
    EXPECT_EQ(parseIntegerValue(PlistValue(-9223372036854775808.0)), std::numeric_limits<qint64>::min());
}

// ---- Records ----

TEST(SystemDockStateRecords, EncodeEachSavedValueByItsKind)
{
    // The shared expectation for whatever cannot be recorded: a record with a type and no "value"
    // key. The null marker, an absent value, data, arrays, dictionaries and dates all end up here,
    // even when the container is empty.
    const PlistValue::Dictionary null { { "type", "null" } };
    struct Case {
        const char* name;
        PlistValue value;
        PlistValue::Dictionary record;
    } cases[] = {
        { "null marker", PlistValue(kSystemDockNullMarker), null },
        { "no value", PlistValue(), null },
        { "data", PlistValue(QByteArray("x")), null },
        { "array", PlistValue(PlistValue::Array {}), null },
        { "dictionary", PlistValue(PlistValue::Dictionary {}), null },
        { "date", PlistValue(plist::referenceDate()), null },
        { "Boolean", PlistValue(true), dict({ { "type", "bool" }, { "value", true } }) },
        { "real 0.0", PlistValue(0.0), dict({ { "type", "number" }, { "value", 0.0 } }) },
        { "real 0.5", PlistValue(0.5), dict({ { "type", "number" }, { "value", 0.5 } }) },
        { "integer as a real", PlistValue(1), dict({ { "type", "number" }, { "value", 1.0 } }) },
        { "text", PlistValue("left"), dict({ { "type", "string" }, { "value", "left" } }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlistValue(encodeSnapshotEntry(c.value)), PlistValue(c.record));
    }
    // Asks for the stored kind directly, so the check does not depend on whether PlistValue
    // equality tells the integer 1 from the real 1.0.
    EXPECT_TRUE(encodeSnapshotEntry(PlistValue(1)).at("value").isReal()) << "numbers are recorded as doubles";
}

// Two kinds of failure are kept apart. A record whose type is known but whose value is missing or
// unreadable gives that type's default: false, 0.0 or empty text. A record with an unknown,
// missing or non-text type gives an invalid value. Number text is as strict as in the parser
// table, so " 0.75" becomes 0.0 and not 0.75.
TEST(SystemDockStateRecords, DecodeRecordsWithTheirDefaultsAndDeleteEverythingElse)
{
    struct Case {
        const char* name;
        PlistValue record;
        PlistValue restored; // invalid: the key is deleted
    } cases[] = {
        { "bool YES", dict({ { "type", "bool" }, { "value", "YES" } }), PlistValue(true) },
        { "bool other word", dict({ { "type", "bool" }, { "value", "maybe" } }), PlistValue(false) },
        { "bool without value", dict({ { "type", "bool" } }), PlistValue(false) },
        { "number text", dict({ { "type", "number" }, { "value", "0.75" } }), PlistValue(0.75) },
        { "number text with leading space", dict({ { "type", "number" }, { "value", " 0.75" } }), PlistValue(0.0) },
        { "number text with letter", dict({ { "type", "number" }, { "value", "0.75a" } }), PlistValue(0.0) },
        { "number integer", dict({ { "type", "number" }, { "value", 2 } }), PlistValue(2.0) },
        { "number without value", dict({ { "type", "number" } }), PlistValue(0.0) },
        { "string", dict({ { "type", "string" }, { "value", "right" } }), PlistValue("right") },
        { "string without value", dict({ { "type", "string" } }), PlistValue("") },
        { "string of a number", dict({ { "type", "string" }, { "value", 5 } }), PlistValue("") },
        { "null", dict({ { "type", "null" } }), PlistValue() },
        { "unknown type", dict({ { "type", "date" }, { "value", 1.0 } }), PlistValue() },
        { "empty record", PlistValue(PlistValue::Dictionary {}), PlistValue() },
        { "type not text", dict({ { "type", 1 }, { "value", true } }), PlistValue() },
        { "not a dictionary", PlistValue("bool"), PlistValue() },
        { "no record", PlistValue(), PlistValue() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeSnapshotEntry(c.record), c.restored);
    }
}

TEST(SystemDockStateRecords, TheStateSnapshotAlwaysHoldsSixRecordsAndDecodesBackToAllSixKeys)
{
    // Mixes the cases that matter: three managed keys with usable or null values, one holding data
    // that cannot be recorded, one key that is not managed, and two managed keys left out.
    const SystemDockSnapshot snapshot {
        { "orientation", "left" },
        { "autohide", false },
        { "autohide-delay", kSystemDockNullMarker },
        { "launchanim", PlistValue(QByteArray("unrecorded")) },
        { "unmanaged", true },
    };
    const PlistValue::Dictionary records = encodeStateSnapshot(snapshot);
    // Together with the loop below, the count shows that absent keys are filled in and that
    // "unmanaged" is dropped rather than added as a seventh record.
    ASSERT_EQ(records.size(), 6u);
    for (const char* key : managedDockKeys)
        EXPECT_TRUE(records.count(QString::fromLatin1(key))) << key;

    // Null records come back here as kSystemDockNullMarker, whereas decodeSnapshotEntry returns an
    // invalid value for them. The marker keeps the key in the snapshot, so a setting that had no
    // value can still be told from one that was never listed.
    const SystemDockSnapshot decoded = decodeStateSnapshot(records);
    const SystemDockSnapshot expected {
        { "orientation", "left" },
        { "autohide", false },
        { "autohide-delay", kSystemDockNullMarker },
        { "autohide-time-modifier", kSystemDockNullMarker }, // missing from the snapshot
        { "no-bouncing", kSystemDockNullMarker },
        { "launchanim", kSystemDockNullMarker }, // data is not recorded
    };
    EXPECT_EQ(PlistValue(decoded), PlistValue(expected));
}

// ---- The state file ----

TEST(SystemDockStateFile, WrittenAsAnXmlPropertyListAndReadBackByBothReaders)
{
    // Neither "deep" nor "folder" is created by the test, so the write succeeds only if the writer
    // makes the parent folders itself.
    const QString path = QDir(test::temporaryFolder()).filePath("deep/folder/SystemDockVisibilityState.plist");
    const SystemDockSnapshot snapshot { { "orientation", "bottom" }, { "autohide-delay", 0.5 } };
    const QByteArray bytes = encodeSystemDockVisibilityState(true, 4321, "1b4e28ba-2fa1-11d2-883f-0016d3cca427", snapshot);
    ASSERT_TRUE(writeSystemDockVisibilityState(path, bytes)) << "creates the missing folders";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("<?xml"));

    // With a snapshot present, both sets of rules must yield the same state from the same bytes.
    for (auto rules : { StateReaderRules::application, StateReaderRules::watchdog }) {
        const auto state = readSystemDockVisibilityState(path, rules);
        // An assertion rather than an expectation, because the lines below dereference the
        // optional and must not run when it is empty.
        ASSERT_TRUE(state);
        EXPECT_TRUE(state->active);
        EXPECT_EQ(state->ownerPID, 4321);
        EXPECT_EQ(state->ownerProcessID(), 4321);
        EXPECT_EQ(state->sessionID, "1b4e28ba-2fa1-11d2-883f-0016d3cca427");
        ASSERT_TRUE(state->snapshot);
        // The state carries the encoded records, not the original settings. The expected side is
        // therefore encoded too, which also fills in the managed keys that this two-entry snapshot
        // leaves out.
        EXPECT_EQ(PlistValue(*state->snapshot), PlistValue(encodeStateSnapshot(snapshot)));
    }
}

TEST(SystemDockStateFile, FieldsThatCannotBeReadTakeTheirDefaults)
{
    // Encoding an empty snapshot still yields a dictionary of null records. Rows need it because
    // the watchdog rules give no state without a snapshot, which would hide the field defaults
    // being tested.
    const PlistValue::Dictionary records = encodeStateSnapshot({});
    struct Case {
        const char* name;
        PlistValue::Dictionary root;
        bool active;
        qint64 ownerPID;
        QString sessionID;
    } cases[] = {
        { "text fields", dict({ { "active", "YES" }, { "ownerPID", "+17" }, { "sessionID", "s" }, { "snapshot", records } }), true, 17, "s" },
        { "digits with a space", dict({ { "active", true }, { "ownerPID", "1 7" }, { "snapshot", records } }), true, 0, "" },
        { "missing fields", dict({ { "snapshot", records } }), false, 0, "" },
        { "wrong kinds", dict({ { "active", "on" }, { "ownerPID", PlistValue::Array {} }, { "sessionID", 5 }, { "snapshot", records } }), false, 0, "" },
        { "negative owner", dict({ { "active", 1 }, { "ownerPID", -5 }, { "snapshot", records } }), true, -5, "" },
        { "owner beyond 32 bits", dict({ { "active", true }, { "ownerPID", 4294967296LL }, { "snapshot", records } }), true, 4294967296LL, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Passing through XML makes the parser see the values as they come out of a serialized
        // file. A bad field costs only itself: "1 7" gives owner 0 while the valid active flag in
        // the same row stays true.
        const auto state = parseSystemDockVisibilityState(plist::toXml(PlistValue(c.root)), StateReaderRules::watchdog);
        ASSERT_TRUE(state);
        EXPECT_EQ(state->active, c.active);
        EXPECT_EQ(state->ownerPID, c.ownerPID);
        EXPECT_EQ(state->sessionID, c.sessionID);
    }
    // Index 5 is the "owner beyond 32 bits" row, so keep it in that position when adding rows. Its
    // owner, 4294967296, is 2^32 and would become 0 if cut to 32 bits. The raw ownerPID keeps the
    // full number, while ownerProcessID must return nothing.
    const auto wide = parseSystemDockVisibilityState(plist::toXml(PlistValue(cases[5].root)), StateReaderRules::application);
    EXPECT_EQ(wide->ownerProcessID(), std::nullopt) << "names no process";
}

// A snapshot that is absent and one of the wrong kind are treated alike. The application still
// gets the active flag and the owner with an empty snapshot, while the watchdog gets no state at
// all.
TEST(SystemDockStateFile, AFileWithoutSnapshotIsAStateForTheApplicationOnly)
{
    for (const PlistValue& snapshot : { PlistValue(), PlistValue("records"), PlistValue(PlistValue::Array {}) }) {
        PlistValue::Dictionary root { { "active", true }, { "ownerPID", 12 } };
        // The invalid value stands for a missing key, so in that round nothing is added to the
        // root.
        if (snapshot.isValid())
            root.emplace("snapshot", snapshot);
        const QByteArray bytes = plist::toXml(PlistValue(root));
        const auto application = parseSystemDockVisibilityState(bytes, StateReaderRules::application);
        ASSERT_TRUE(application);
        EXPECT_TRUE(application->active);
        EXPECT_EQ(application->ownerPID, 12);
        EXPECT_FALSE(application->snapshot);
        EXPECT_FALSE(parseSystemDockVisibilityState(bytes, StateReaderRules::watchdog));
    }
}

TEST(SystemDockStateFile, UnreadableFilesAreNoState)
{
    const QString folder = test::temporaryFolder();
    const QString missing = QDir(folder).filePath("missing.plist");
    const QString garbage = QDir(folder).filePath("garbage.plist");
    const QString arrayRoot = QDir(folder).filePath("array.plist");
    // Cut off in the middle of the document, so this is malformed XML, while the next file is a
    // well-formed property list whose root has the wrong kind.
    writeFile(garbage, "<?xml version=\"1.0\"?><plist><dict><key>active</key>");
    writeFile(arrayRoot, plist::toXml(PlistValue(PlistValue::Array { PlistValue(true) })));
    // A pipe would hold the reader forever; an oversized file is refused before it is parsed.
    const QString pipe = test::makeNamedPipe(QDir(folder).filePath("pipe.plist"));
    const QString oversized = QDir(folder).filePath("oversized.plist");
    const QByteArray valid = encodeSystemDockVisibilityState(true, 7, "s", {});
    // The padding goes in before the closing tag, where white space is harmless, so the document
    // stays well formed while its length passes maximumStateFileBytes.
    writeFile(oversized, valid.left(valid.lastIndexOf("</plist>")) + QByteArray(maximumStateFileBytes, ' ') + "</plist>\n");
    // Parsing the same bytes directly must succeed. Otherwise the later failure to read the file
    // could come from its content and would say nothing about the size limit.
    ASSERT_TRUE(parseSystemDockVisibilityState(test::readFile(oversized), StateReaderRules::application)) << "the bytes themselves are a state";
    const QString socket = test::makeSocketFile(QDir(folder).filePath("socket.plist"));
    const QString device = QDir(folder).filePath("device.plist");
    // Reading /dev/zero never reaches an end of file, and the link gives it an ordinary-looking
    // path, so the reader has to judge what the path leads to.
    QFile::link("/dev/zero", device);
    const struct {
        QString path;
        bool refused; // said in the log, with the file's name
    } cases[] = { { missing, false }, { garbage, false }, { arrayRoot, false }, { folder, true }, { pipe, true }, { oversized, true },
        { socket, true }, { device, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Created anew for each path, so a line logged for one file is not counted against the
        // next.
        LogCapture logs;
        EXPECT_FALSE(readSystemDockVisibilityState(c.path, StateReaderRules::application));
        const QStringList lines = logs.messages(QStringLiteral("SystemDockState"));
        // Missing and malformed files are passed over silently. A folder, pipe, socket, device or
        // oversized file must leave exactly one line.
        EXPECT_EQ(lines.size(), c.refused ? 1 : 0);
        // The size expectation above does not stop the test when it fails, and calling front() on
        // an empty list is undefined.
        if (!lines.isEmpty()) {
            EXPECT_TRUE(lines.front().contains(c.path)) << lines.front().toStdString();
        }
    }
}

// The caller does not tell the parser which format it is passing, so the form has to be recognised
// from the bytes. The stricter watchdog rules are used, which also shows that the nested snapshot
// survives the binary form.
TEST(SystemDockStateFile, ABinaryPropertyListReadsLikeTheXmlForm)
{
    const PlistValue::Dictionary root {
        { "active", true }, { "ownerPID", 99 }, { "sessionID", "abc" },
        { "snapshot", encodeStateSnapshot({ { "autohide", true } }) },
    };
    const auto state = parseSystemDockVisibilityState(plist::toBinary(PlistValue(root)), StateReaderRules::watchdog);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->active);
    EXPECT_EQ(state->ownerPID, 99);
    // The parsed snapshot still holds typed records, so it is decoded before the plain Boolean can
    // be compared.
    EXPECT_EQ(decodeStateSnapshot(*state->snapshot).at("autohide"), PlistValue(true));
}
