#include "cli/CliDialogs.h"

#include <cstdio>

namespace pixadra::cli {
namespace {

// Dialog texts carry CR LF line breaks; a terminal wants LF.
std::string WithUnixLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\r') out += c;
    }
    return out;
}

// What --yes answers: Yes where the dialog has it (also where Enter would answer No), else OK.
ModalResult Agreement(const DialogRequest& request) {
    for (const ModalResult wanted : {ModalResult::Yes, ModalResult::Ok}) {
        for (const DialogChoice& choice : request.buttons) {
            if (choice.result == wanted) return wanted;
        }
    }
    return request.enterResult;
}

void PrintToStandardError(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

CliDialogs::CliDialogs(Messages& messages, bool answerYes, std::function<void()> beforeOutput)
    : answerYes_(answerYes),
      beforeOutput_(std::move(beforeOutput)),
      messages_(messages),
      previous_(messages.presenter) {
    messages_.presenter = this;
}

CliDialogs::~CliDialogs() {
    messages_.presenter = previous_;
}

ModalResult CliDialogs::Present(const DialogRequest& request) {
    if (beforeOutput_) beforeOutput_();
    std::string out = request.title.empty() ? std::string() : request.title + ": ";
    out += WithUnixLineBreaks(request.text) + "\n";
    const ModalResult answer = answerYes_ ? Agreement(request) : request.escapeResult;
    if (request.buttons.size() > 1) {
        // Only a real choice is worth reporting; a lone OK is simply acknowledged.
        for (const DialogChoice& choice : request.buttons) {
            if (choice.result == answer) out += "-> " + choice.caption;
        }
        if (answer == ModalResult::No || answer == ModalResult::Cancel) {
            declined_ = true;
            out += " (give --yes to go on anyway)";
        } else {
            out += " (--yes)";
        }
        out += "\n";
    }
    PrintToStandardError(out);
    return answer;
}

void CliDialogs::PresentPlain(const std::string& text) {
    if (beforeOutput_) beforeOutput_();
    PrintToStandardError(WithUnixLineBreaks(text) + "\n");
}

}  // namespace pixadra::cli
