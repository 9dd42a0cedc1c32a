#pragma once

#include "foundation/PropertyList.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

// The watchdog state file and the saved system Dock values, shared by the application
// (which writes the file when it hides the system Dock) and by PalvoDockWatchdog (which
// reads it to put the user's values back when the application dies). Both programs
// compile this folder; it depends on the foundation only.
namespace palvo {

// Where the application keeps its `SystemDockSnapshot` in its own domain.
inline constexpr const char* kSystemDockSnapshotKey = "palvo.systemDockVisibilitySnapshot";
// Stands for "the system Dock had no value for this key" inside a `SystemDockSnapshot`.
inline constexpr const char* kSystemDockNullMarker = "__palvo_null__";
// The state file's name inside the application's Application Support folder.
inline constexpr const char* kSystemDockVisibilityStateFileName = "SystemDockVisibilityState.plist";

// The six keys of the system Dock's domain that are saved and restored, always in this order.
inline constexpr std::array<const char*, 6> managedDockKeys = {
    "orientation",
    "autohide",
    "autohide-delay",
    "autohide-time-modifier",
    "no-bouncing",
    "launchanim",
};

// The user's values of the managed keys, exactly as read from the system Dock's domain,
// or the null marker for a key that had none. A key missing from the dictionary means
// the same as the null marker. Stored as a property-list dictionary.
using SystemDockSnapshot = PlistValue::Dictionary;

// ---- Value parsers (every reader of the state file uses these) ----

// A Boolean unchanged; a number: true when not zero; text, lower-cased and untrimmed:
// "true", "yes", "1" / "false", "no", "0". Anything else gives nothing.
std::optional<bool> parseBoolValue(const PlistValue& value);
// An integer unchanged (a Boolean as 0 or 1); a real truncated toward zero (nothing when it
// is not finite or does not fit 64 bits); decimal text: an optional sign, then digits 0-9
// only, fitting a signed 64-bit integer. Anything else gives nothing.
std::optional<qint64> parseIntegerValue(const PlistValue& value);
// Any number (a Boolean as 0 or 1) as a double; text through the C library's conversion in
// the C locale, which must consume the whole text and may not start with white space or NUL.
std::optional<double> parseDoubleValue(const PlistValue& value);

// ---- Records of saved values ----

// One saved value as a record: {"type": "bool" | "number" | "string" | "null", "value": ...}.
// The null marker, no value, and values of kinds that are not recorded give a "null" record.
PlistValue::Dictionary encodeSnapshotEntry(const PlistValue& value);
// One record for each managed key, keyed by the key; a key missing from the snapshot
// gives a "null" record.
PlistValue::Dictionary encodeStateSnapshot(const SystemDockSnapshot& snapshot);
// The value a record restores: a Boolean for "bool" (false when unreadable), a real for
// "number" (0.0 when unreadable), text for "string" (empty when not text). Any other
// record, a missing one or one without a textual "type" gives an invalid value: the key
// is to be deleted from the system Dock's domain.
PlistValue decodeSnapshotEntry(const PlistValue& record);
// A snapshot holding all six managed keys, the null marker where a record restores nothing.
SystemDockSnapshot decodeStateSnapshot(const PlistValue::Dictionary& records);

// ---- The state file ----

// The root of the state file.
struct SystemDockVisibilityState {
    bool active = false;
    // As read; a value outside the signed 32-bit range names no process.
    qint64 ownerPID = 0;
    QString sessionID;
    // The records of the saved values; none when the file has no "snapshot" dictionary.
    std::optional<PlistValue::Dictionary> snapshot;

    // The owner's process identifier when it fits a signed 32-bit integer.
    std::optional<qint32> ownerProcessID() const;
};

// Which program reads: the watchdog needs the records and treats a file without a
// "snapshot" dictionary as no state; the application keeps such a state without them.
enum class StateReaderRules { application, watchdog };

// Reads a state from property-list bytes of any format. Nothing when the bytes are not a
// property list with a dictionary root (or, for the watchdog, lack the snapshot). Every
// unreadable field takes its default: "active" false, "ownerPID" 0, "sessionID" empty.
std::optional<SystemDockVisibilityState> parseSystemDockVisibilityState(const QByteArray& bytes, StateReaderRules rules);
// The largest state file that is read: the snapshot of a dock's settings is far smaller.
inline constexpr qint64 maximumStateFileBytes = 8 * 1024 * 1024;
// Reads the file at `path`; a missing or unreadable file, one that is not a regular file
// and one larger than `maximumStateFileBytes` give nothing.
std::optional<SystemDockVisibilityState> readSystemDockVisibilityState(const QString& path, StateReaderRules rules);

// The state file's XML property list: "active", "ownerPID", "sessionID" and the snapshot's records.
QByteArray encodeSystemDockVisibilityState(bool active, qint64 ownerPID, const QString& sessionID, const SystemDockSnapshot& snapshot);
// Creates the parent folder and replaces the file atomically; false with a reason on failure.
bool writeSystemDockVisibilityState(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace palvo
