/*
 * Joins "Pixadra " and PIXADRA_VERSION as adjacent string literals at compile time.
 */
#include "support/Messages.h"

#include "support/Version.h"

namespace pixadra {

std::string DefaultApplicationTitle() {
    return "Pixadra " PIXADRA_VERSION;
}

}  // namespace pixadra
