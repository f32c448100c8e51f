#pragma once
// The user's number format as the environment's locale gives it; front ends may set the
// session's separator from their own locale instead.
#include <string>

namespace pixadra {

// The decimal separator of the environment's locale ("," or "." ...); "." when it names no
// usable locale.
std::string EnvironmentDecimalSeparator();

}  // namespace pixadra
