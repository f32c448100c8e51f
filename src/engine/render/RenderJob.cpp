#include "engine/render/RenderJob.h"

#include <utility>

#include "engine/likeness/LikenessReport.h"
#include "engine/matching/PictureAnalysis.h"
#include "engine/render/RenderComposition.h"
#include "engine/render/RenderMatching.h"
#include "engine/render/RenderOutputs.h"
#include "engine/render/RenderPreparation.h"
#include "engine/render/RenderTargets.h"
#include "engine/render/RenderTileLoading.h"
#include "engine/session/Session.h"
#include "support/Dialogs.h"

namespace pixadra {
namespace {

// The likeness of the placement alone; the PSNR follows from the composed rows.
LikenessFigures MatchingLikeness(const Session& session, const RenderRequest& request,
                                 const CellGrid& placed) {
    LikenessFigures figures = MeasureMatching(placed, session.tiles, request.shape);
    figures.byDetail = request.match == TileMatch::Detail;
    return figures;
}

// The written mosaic shown in the preview, or an error message when it cannot be fitted there.
RenderResult ShowRenderedMosaic(const Session& session, const RenderTargets& targets,
                                const ComposedMosaic& composed, PreviewImage* preview,
                                std::optional<LikenessFigures> figures, CellGrid placed) {
    if (!composed.fits) {
        ShowLanguageDialog(session.messages, MessageText("CanNotOpenDonePicture"), DialogKind::Error,
                           DialogButtons::Ok);
        return {RenderOutcome::Unreadable, targets.outputPath, std::move(figures), std::move(placed)};
    }
    if (preview != nullptr) preview->Show(composed.preview);
    return {RenderOutcome::Previewed, targets.outputPath, std::move(figures), std::move(placed)};
}

// The job's steps, each handing its values to the next; a stop comes out of them as Cancelled.
RenderResult RenderSteps(Session& session, const RenderRequest& request, PreviewImage* preview,
                         const Progress& progress) {
    CheckRequestFigures(request);
    const RenderResult declined{RenderOutcome::Declined, request.outputPath, std::nullopt, {}};
    // Everything that can be refused is refused before a database is loaded or a file written.
    const std::optional<RenderTargets> targets = ChooseRenderTargets(session.messages, request);
    if (!targets) return declined;
    std::optional<Bitmap> picture = LoadInputPicture(session, request);
    if (!picture) return declined;
    // The plan's memory warning is asked before the databases are loaded, its tile supply
    // warning after.
    const std::optional<RenderPlan> plan = PlanRenderOrDecline(session.messages, request, *picture);
    if (!plan) return declined;
    if (!LoadRenderTiles(session, request, *plan, progress)) return declined;

    StopIfCancelled(session);
    CellGrid analysed = AnalysePicture(session, *picture, request.tileCount, request.shape, progress);
    const bool measuring = request.measureLikeness || !request.reportPath.empty();
    if (!measuring) picture.reset();  // not needed any more; the mosaic needs the memory
    CellGrid placed = MatchTiles(session, request, std::move(analysed), progress);
    std::optional<LikenessFigures> figures;
    if (measuring) figures = MatchingLikeness(session, request, placed);
    // The mosaic and its table are both written in full beside their targets before either
    // replaces an earlier file, so a failure leaves the earlier pair as it was.
    ComposedMosaic composed = ComposeRenderedMosaic(session, request, *plan, *targets, placed,
                                                    measuring ? &*picture : nullptr, preview, progress);
    if (figures) figures->psnr = *composed.psnr;
    PutOutputsInPlace(session, request, *targets, composed, placed, figures, progress);
    return ShowRenderedMosaic(session, *targets, composed, preview, std::move(figures), std::move(placed));
}

}  // namespace

RenderResult RenderMosaic(Session& session, const RenderRequest& request, PreviewImage* preview,
                          const Progress& progress) {
    try {
        return RenderSteps(session, request, preview, progress);
    } catch (const Cancelled&) {
        // The files being written went with their writers; the progress is left clean.
        progress.End();
        return {RenderOutcome::Cancelled, request.outputPath, std::nullopt, {}};
    }
}

}  // namespace pixadra
