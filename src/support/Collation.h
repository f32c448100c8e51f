#pragma once
// Lists sorted as the user reads them.
#include <string>
#include <vector>

namespace pixadra {

// Case-insensitive ascending by the user's locale collation.
void SortStrings(std::vector<std::string>& list);

}  // namespace pixadra
