#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <utility>

namespace palvo {

// Reports keys dropped while a list became a map: one line to the system log
// ("[Palvo] duplicate keys at <site> count=<n> sample=["a", "b"]") and an error-level
// structured log "Duplicate key collision" for the crash and usage reporting client,
// scoped "data-integrity". Does nothing for an empty list.
void reportDuplicateKeys(const QString& site, const QStringList& duplicateKeys);

// Builds a map from (key, value) pairs whose keys may repeat: the first value of a key
// wins and every later repeat is reported under `site`. Never fails.
template <class Pairs>
auto makeDictionaryKeepingFirst(const Pairs& pairs, const QString& site)
{
    using Value = std::decay_t<decltype(std::begin(pairs)->second)>;
    QHash<QString, Value> result;
    QStringList duplicates;
    for (const auto& [key, value] : pairs) {
        if (result.contains(key)) {
            duplicates.append(key);
            continue;
        }
        result.insert(key, value);
    }
    if (!duplicates.isEmpty())
        reportDuplicateKeys(site, duplicates);
    return result;
}

} // namespace palvo
