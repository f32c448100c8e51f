/*
 * Turns a folder's valid databases into list entries. ListDataBases supplies the names, each
 * name's tiles are counted, and the shown text is worded from the messages.
 */
#include "DataBaseNames.h"

#include <vector>

#include "engine/database/DatabaseList.h"
#include "support/Language.h"

namespace pixadra {

QStringList ValidDataBaseNames(const std::string& folder) {
    std::vector<std::string> valid;
    ListDataBases(folder, &valid, nullptr);
    QStringList names;
    for (const auto& name : valid) names << QString::fromStdString(name);
    return names;
}

QList<DataBaseEntry> DataBaseEntries(const std::string& folder, const Messages& messages) {
    QList<DataBaseEntry> entries;
    for (const QString& name : ValidDataBaseNames(folder)) {
        // The name is appended directly, so `folder` must already end in a separator.
        const int64_t tiles = DatabaseTileCount(folder + name.toStdString());
        // Exactly one tile uses its own word with no count. Any other count, 0 included, uses
        // "DataBaseEntry" with the number, e.g. name and "96".
        const std::string display =
            tiles == 1 ? FormatLanguageWord(messages, "Other", "DataBaseEntryOneTile", {name.toStdString()})
                       : FormatLanguageWord(messages, "Other", "DataBaseEntry",
                                            {name.toStdString(), std::to_string(tiles)});
        entries.push_back({name, QString::fromStdString(display)});
    }
    return entries;
}

}  // namespace pixadra
