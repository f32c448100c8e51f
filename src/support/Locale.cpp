#include "support/Locale.h"

#include <locale>

namespace pixadra {

std::string EnvironmentDecimalSeparator() {
    try {
        return std::string(1, std::use_facet<std::numpunct<char>>(std::locale("")).decimal_point());
    } catch (const std::exception&) {
        return ".";  // the environment names no usable locale
    }
}

}  // namespace pixadra
