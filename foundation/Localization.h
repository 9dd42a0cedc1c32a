#pragma once

#include <QString>

namespace palvo {

// Every user-visible text goes through here, keyed by its English text. The main
// string table is the resource ":/palvo/strings/Localizable.json" (an object of
// key -> translation); a missing table or entry gives the key itself.
QString localized(const QString& english);
inline QString localized(const char* english) { return localized(QString::fromUtf8(english)); }

// Replaces the table (tests); an empty path reloads the resource.
void loadLocalizationTable(const QString& path = {});

} // namespace palvo
