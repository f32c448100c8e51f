/*
 * Finds a page by its panel name, ignoring case, by walking kPageNames; nullopt when none matches.
 */
#include "pages/PageId.h"

#include <string>

#include "support/Text.h"

namespace pixadra {

std::optional<PageId> PageNamed(std::string_view layer) {
    for (const PageName& name : kPageNames) {
        if (EqualsIgnoreCase(name.layer, std::string(layer))) return name.page;
    }
    return std::nullopt;
}

}  // namespace pixadra
