#include "DataBaseNames.h"

#include <vector>

#include "engine/database/DatabaseList.h"

namespace pixadra {

QStringList ValidDataBaseNames(const std::string& folder) {
    std::vector<std::string> valid;
    ListDataBases(folder, &valid, nullptr);
    QStringList names;
    for (const auto& name : valid) names << QString::fromStdString(name);
    return names;
}

}  // namespace pixadra
