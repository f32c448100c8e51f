#pragma once
// What tests and benchmarks share, without a test framework: a temporary folder and an engine
// session that speaks with the program's words (Default.lang beside the executable).
#include <string>

#include "engine/session/Session.h"
namespace pixadra::testing {

// A fresh folder under the system's temporary folder, removed with its content at the end.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    // The folder with a trailing "/".
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + name; }

  private:
    std::string path_;
};

// A fresh session, as a front end starts one: the program's own words (Default.lang beside the
// test), no presenter, nothing loaded.
struct TestSession : Session {
    TestSession();
};

// The program's words (read once per test binary) into `messages`.
void UseProgramWords(Messages& messages);
// Messages with the program's words and no presenter, for the texts a test expects.
const Messages& ProgramWords();

}  // namespace pixadra::testing
