#include "BenchSupport.h"

#include <cstdlib>
#include <filesystem>

#include "support/Language.h"

namespace pixadra::bench {

BenchFolder::BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pixadra-bench-XXXXXX").string();
    // Without a folder no benchmark can run; there is nobody to tell but the exit status.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern + "/";
}

BenchFolder::~BenchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

BenchSession::BenchSession() {
    LoadLanguageFile(messages);
}

}  // namespace pixadra::bench
