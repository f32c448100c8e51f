/*
 * Turns message keys into the dialogs that tell the user why a render declines, or ask whether it
 * should go on.
 */
#include "engine/render/RenderQuestions.h"

#include "imaging/PictureFailureWords.h"
#include "support/Dialogs.h"

namespace pixadra {

void InformUser(const Messages& messages, const std::string& key, const std::vector<std::string>& args,
                const PictureLoadFailure& failure) {
    ShowLanguageDialog(messages, MessageText(key, args), DialogKind::Information, DialogButtons::Ok,
                       PictureFailurePostscript(messages, failure));
}

bool WarningAnsweredNo(const Messages& messages, const PlanMessage& warning, const std::string& postscript) {
    // Only an explicit No declines. Any other result of the question lets the render continue.
    return AskBeforeContinuing(messages, MessageText(warning.key, warning.args), postscript) ==
           ModalResult::No;
}

}  // namespace pixadra
