#pragma once

// What the property-list reader checks in a document before the property-list library
// sees it. Only PropertyList.cpp (and its tests, through plist::parse) use these.

#include <QByteArray>
#include <QString>

#include <optional>

namespace palvo::plist::scan {

// Why an XML document is refused before the library reads it: arrays and dictionaries
// nested deeper than the limit, or markup this scan cannot follow exactly as the library
// would (so that the depth it measured could be wrong). None: the library may read it.
std::optional<QString> xmlStructureFault(const QByteArray& bytes);

// The same for a binary document: nested deeper than the limit, expanding beyond the
// limits once an object referenced from several places is counted at each place (the
// library copies it each time), referring to itself, or laid out in a way the scan
// cannot follow.
std::optional<QString> binaryStructureFault(const QByteArray& bytes);

// The library aborts the process when a string or key it hands out holds U+0000 (it checks
// the length against strlen), so a document holding one is refused.
// XML: a raw NUL byte, or a character reference to U+0000 ("&#0;", "&#x00;").
bool xmlHoldsNulCharacter(const QByteArray& bytes);
// Binary: any string object (ASCII, UTF-16 and UTF-8; keys are string objects too) in the
// offset table holding a zero character.
bool binaryHoldsNulCharacter(const QByteArray& bytes);

} // namespace palvo::plist::scan
