/*
 * Composes the placed grid once and hands each band of rows to several consumers: the mosaic file,
 * an optional lossless copy, an optional preview fitter, an optional PSNR meter and the request's
 * own consumers. ComposeMosaicInBands feeds them in list order; afterwards the fitter and the
 * meter are read for the preview and the PSNR. The fitter, meter and PsnrMeter are local to the
 * call, so their pointers in the list must not outlive it.
 */
#include "engine/render/RenderComposition.h"

#include <vector>

#include "engine/likeness/PsnrMeter.h"
#include "engine/render/BandComposition.h"
#include "engine/session/Session.h"
#include "imaging/MosaicFiles.h"
#include "imaging/Resampling.h"

namespace pixadra {
namespace {

// The composed rows, band by band, to the likeness's PSNR.
class RowsToMeter : public RowConsumer {
  public:
    // next_ is the mosaic row where the coming band starts, so bands must arrive top first: after
    // two bands of 40 rows the third starts at row 80.
    explicit RowsToMeter(PsnrMeter& meter) : meter_(meter) {}
    void AddRows(const uint8_t* rows, std::size_t stride, int count) override {
        meter_.AddRows(next_, next_ + count,
                       [rows, stride](int y) { return rows + static_cast<std::size_t>(y) * stride; });
        next_ += count;
    }

  private:
    PsnrMeter& meter_;
    int32_t next_ = 0;
};

}  // namespace

ComposedMosaic ComposeRenderedMosaic(const Session& session, const RenderRequest& request,
                                     const RenderPlan& plan, const RenderTargets& targets,
                                     const CellGrid& placed, const Bitmap* measured,
                                     const PreviewImage* preview, const Progress& progress) {
    ComposedMosaic composed;
    const MosaicWriterOptions writerOptions{
        .dpi = request.dpi, .quality = request.quality, .bigTiffThreshold = request.bigTiffThreshold};
    // The file is the first consumer, so it gets each band before any other.
    composed.file = OpenMosaicFile(plan.format, targets.outputPath, plan.width, plan.height, writerOptions);
    std::vector<RowConsumer*> consumers = {composed.file.get()};
    // A JPEG loses detail; its pixels are kept losslessly for the cross-fade, which would
    // otherwise lose again.
    if (plan.format == MosaicFormat::Jpeg && !request.losslessCopyFolder.empty()) {
        composed.losslessCopy = std::make_unique<LosslessCopyWriter>(
            request.losslessCopyFolder, targets.outputPath, plan.width, plan.height);
        consumers.push_back(composed.losslessCopy.get());
    }
    std::unique_ptr<BoxFitStream> fitting;
    if (preview != nullptr) {
        fitting = std::make_unique<BoxFitStream>(static_cast<int>(plan.width), static_cast<int>(plan.height),
                                                 preview->Width(), preview->Height());
        consumers.push_back(fitting.get());
    }
    std::optional<PsnrMeter> psnr;
    std::unique_ptr<RowsToMeter> meter;
    if (measured != nullptr) {
        // The meter compares against the measured picture at the grid's columns and rows and the
        // mosaic's tile size.
        psnr.emplace(*measured, GridColumns(placed), GridRows(placed), plan.tile);
        meter = std::make_unique<RowsToMeter>(*psnr);
        consumers.push_back(meter.get());
    }
    // The request's own consumers come last, after everything this call adds.
    consumers.insert(consumers.end(), request.rowConsumers.begin(), request.rowConsumers.end());
    BandOptions bands = request.bands;
    // Colour correction goes in through a copy of the band options; the request stays unchanged.
    bands.colorCorrection = request.colorCorrection;
    ComposeMosaicInBands(session, placed, plan.targetArea, request.shape, request.databaseFolder, consumers,
                         progress, bands);
    // Without a preview there is nothing to fit, so fits stays true; otherwise Fitted fills
    // composed.preview.
    composed.fits = fitting == nullptr || fitting->Fitted(composed.preview);
    // Read only now, once every row has passed the meter.
    if (psnr) composed.psnr = psnr->Psnr();
    return composed;
}

}  // namespace pixadra
