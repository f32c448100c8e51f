/*
 * Keeps the title in a function-local static that starts as "Pixadra" and the version until
 * replaced.
 */
#include "support/ApplicationTitle.h"

#include "support/Version.h"

namespace pixadra {
namespace {
std::string& Title() {
    static std::string title = "Pixadra " PIXADRA_VERSION;
    return title;
}
}  // namespace

void SetApplicationTitle(const std::string& title) {
    Title() = title;
}
std::string ApplicationTitle() {
    return Title();
}

}  // namespace pixadra
