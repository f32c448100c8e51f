#pragma once
// What the benchmarks share: a scratch folder and an engine session that speaks with the
// program's words.
#include <string>

#include "engine/Session.h"

namespace pixadra::bench {

// A fresh folder under the system's temporary folder, removed with its content at the end.
class BenchFolder {
  public:
    BenchFolder();
    ~BenchFolder();
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    // The folder with a trailing "/".
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + name; }

  private:
    std::string path_;
};

// A session as a front end starts one: the language file beside the benchmark, no presenter.
struct BenchSession : Session {
    BenchSession();
};

}  // namespace pixadra::bench
