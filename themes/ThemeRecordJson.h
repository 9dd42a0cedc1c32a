/*
 * Adapts optional nested records to the JSON reader and writer: an empty optional leaves its key
 * out, and R needs only toJson and a static fromJson.
 */
#pragma once

#include "settings_store/model/JsonFields.h"

#include <optional>

// Shared by the manifest's record codecs.
namespace palvo::themejson {

template <class R>
void setRecord(JsonWriter& writer, const QString& key, const std::optional<R>& record)
{
    if (record)
        writer.set(key, record->toJson());
}

template <class R>
std::optional<R> optionalRecord(const JsonReader& reader, const QString& key)
{
    return json::decodeOptional(reader, key, R::fromJson);
}

inline QString k(const char* key) { return QString::fromLatin1(key); }

} // namespace palvo::themejson
