#pragma once
// The application title shown after the kind word in every dialog title ("Pixadra" and the version).
#include <string>

namespace pixadra {

void SetApplicationTitle(const std::string& title);
std::string ApplicationTitle();

}  // namespace pixadra
