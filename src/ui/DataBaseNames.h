#pragma once
// The databases that the wizard's lists offer: the valid ones of a folder, in the sorted order of
// its catalogue.
#include <QStringList>
#include <string>

namespace pixadra {

QStringList ValidDataBaseNames(const std::string& folder);

}  // namespace pixadra
