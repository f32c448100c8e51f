/*
 * Implements the shared test helpers: a dialog presenter that answers from a queue, a byte sink
 * that throws past a limit, test-data paths, whole-file reads and writes, the id of an exited
 * child process, and stream printers so gtest messages show codes.
 */
#include "common/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/Errors.h"
#include "support/Language.h"

#ifndef PIXADRA_TESTDATA_DIR
#define PIXADRA_TESTDATA_DIR "../shared/testdata"
#endif
#ifndef PIXADRA_SOURCE_DIR
#define PIXADRA_SOURCE_DIR "."
#endif

namespace pixadra::testing {

// Remembers the current presenter and puts itself in place; the destructor puts the old one back,
// so nested instances must end in reverse order.
ScriptedDialogs::ScriptedDialogs(Messages& messages) : messages_(&messages), previous_(messages.presenter) {
    messages.presenter = this;
}
ScriptedDialogs::~ScriptedDialogs() {
    if (messages_) messages_->presenter = previous_;
}

ModalResult ScriptedDialogs::Present(const DialogRequest& request) {
    requests.push_back(request);
    // When the script has run out, the request's closeResult is returned, as if the dialog were
    // closed.
    if (answers_.empty()) return request.closeResult;
    const ModalResult answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void ScriptedDialogs::PresentPlain(const std::string& text) {
    plainMessages.push_back(text);
}

std::string TestDataPath(const std::string& relative) {
    const std::string root = PIXADRA_TESTDATA_DIR;
    // An empty path when the folder is missing lets tests skip.
    if (!std::filesystem::is_directory(root)) return std::string();
    return root + "/" + relative;
}

bool HasTestData() {
    return std::filesystem::is_directory(PIXADRA_TESTDATA_DIR);
}

void FailingSink::Write(const void*, std::size_t size) {
    // Throws when this write would go past the limit: with a limit of 10, writes of 6 and 6 throw
    // on the second and written_ stays 6; a write that reaches exactly 10 passes.
    if (written_ + size > limit_) throw FileError("Cannot write \"mosaic.bmp\": No space left on device");
    written_ += size;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string ExitedProcessId() {
    const pid_t child = ::fork();
    if (child < 0) return {};
    // The child ends at once; _exit skips the atexit handlers and stream flushing it inherited
    // from the parent.
    if (child == 0) ::_exit(0);
    // Reaping the child frees its id, so no live process holds it.
    if (::waitpid(child, nullptr, 0) != child) return {};
    return std::to_string(child);
}

}  // namespace pixadra::testing

namespace pixadra {
std::ostream& operator<<(std::ostream& out, TileShape shape) {
    return out << ShapeCode(shape);
}
std::ostream& operator<<(std::ostream& out, DialogKind kind) {
    // Dialog kinds and results are printed as their integer values.
    return out << static_cast<int>(kind);
}
std::ostream& operator<<(std::ostream& out, ModalResult result) {
    return out << static_cast<int>(result);
}
}  // namespace pixadra
