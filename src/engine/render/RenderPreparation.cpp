/*
 * Reads the render's input picture and then plans the render for its size. Each step returns
 * nothing once the user has been told why it stops, or has answered No to the memory warning. The
 * picture is loaded first because the plan needs its width and height.
 */
#include "engine/render/RenderPreparation.h"

#include <variant>

#include "engine/render/RenderQuestions.h"
#include "engine/session/Session.h"
#include "imaging/PictureLoader.h"
#include "support/SystemInfo.h"

namespace pixadra {

std::optional<Bitmap> LoadInputPicture(const Session& session, const RenderRequest& request) {
    Bitmap picture;
    PictureLoadFailure failure;
    if (!LoadPicture(request.inputPath, picture, &failure, session.pictureCeiling)) {
        InformUser(session.messages, "CanNotRenderPicture", {request.inputPath}, failure);
        return std::nullopt;
    }
    return picture;
}

std::optional<RenderPlan> PlanRenderOrDecline(const Messages& messages, const RenderRequest& request,
                                              const Bitmap& picture) {
    const PlannedRender planned =
        PlanRender(request, {picture.Width(), picture.Height()},
                   request.availableMemory ? request.availableMemory() : AvailableMemory());
    if (const auto* refusal = std::get_if<PlanRefusal>(&planned)) {
        InformUser(messages, refusal->message.key, refusal->message.args);
        return std::nullopt;
    }
    const RenderPlan& plan = std::get<RenderPlan>(planned);
    // A plan without a memory warning goes on without a question.
    if (const auto warning = MemoryWarning(plan); warning && WarningAnsweredNo(messages, *warning))
        return std::nullopt;
    return plan;
}

}  // namespace pixadra
