#include "engine/mosaic/BandCrossFade.h"

#include <functional>
#include <memory>
#include <vector>

#include "engine/mosaic/CrossFade.h"
#include "engine/mosaic/LosslessCopy.h"
#include "engine/mosaic/MosaicFiles.h"
#include "imaging/Blend.h"
#include "imaging/MosaicFormat.h"
#include "imaging/MosaicReader.h"
#include "imaging/Resampling.h"
#include "support/Errors.h"
#include "support/FileSystem.h"
#include "support/PathNames.h"

namespace pixadra {
namespace {

constexpr int kBandRows = 64;

enum class Outcome { Done, SourceFailed };

// What the faded rows go to, made once the mosaic's size and resolution are known.
using MakeConsumers = std::function<std::vector<RowConsumer*>(int width, int height, PictureResolution)>;

// The mosaic's rows from `reader`, mixed with the picture's, handed to the consumers band by
// band. A failure to read the mosaic is SourceFailed (with its reason in `why`); whatever the
// consumers throw passes.
Outcome FadeRows(PictureRowReader& reader, const Bitmap& original, int blendPercent,
                 const std::vector<RowConsumer*>& consumers, std::string& why) {
    const int width = reader.Width(), height = reader.Height();
    Bitmap::CheckSize(width, kBandRows);
    BoxRowResampler resampler(original, width, height);
    const BlendTable table(static_cast<long double>(blendPercent) / 100);
    Bitmap mosaic(width, kBandRows), picture(width, kBandRows);
    for (int y = 0; y < height; y += kBandRows) {
        const int count = std::min(kBandRows, height - y);
        try {
            reader.ReadRows(mosaic.Data(), mosaic.Stride(), count);
        } catch (const std::exception& error) {
            why = error.what();
            return Outcome::SourceFailed;
        }
        resampler.NextRows(picture.Data(), picture.Stride(), count);
        table.Mix(mosaic.Data(), picture.Data(), mosaic.Data(),
                  mosaic.Stride() * static_cast<std::size_t>(count));
        for (RowConsumer* consumer : consumers) consumer->AddRows(mosaic.Data(), mosaic.Stride(), count);
    }
    return Outcome::Done;
}

void Explain(PictureLoadFailure* failure, const std::string& path, const std::string& why) {
    if (failure == nullptr) return;
    *failure = {};
    failure->kind = FileExists(path) ? PictureLoadFailureKind::Damaged : PictureLoadFailureKind::Missing;
    failure->path = path;
    failure->message = why;
}

// Fades the mosaic, from its lossless copy first when it has one and the copy reads; the
// consumers are made anew for each try, so a copy that fails half-way leaves nothing behind.
bool Fade(const CrossFadeRequest& request, const MakeConsumers& makeConsumers, PictureLoadFailure* failure) {
    Bitmap original;
    if (!CropOriginalToGrid(original, request.inputPath, request.tileCount, request.shape, failure,
                            request.ceiling))
        return false;
    // A BMP backs its size with its data, so the ceiling on pictures read would only refuse the
    // large mosaics the render made; other formats read whole keep it.
    const bool bmp = MosaicFormatOf(MosaicOutputName(request.mosaicPath)) == MosaicFormat::Bmp;
    const int64_t ceiling = bmp ? kLargestPictureCeiling : request.ceiling;
    std::unique_ptr<PictureRowReader> mosaic;
    try {
        mosaic = OpenMosaicReader(request.mosaicPath, ceiling);
    } catch (const std::exception& error) {
        Explain(failure, request.mosaicPath, error.what());
        return false;
    }
    const PictureResolution resolution = mosaic->Resolution();
    const int width = mosaic->Width(), height = mosaic->Height();
    if (MosaicFormatOfName(request.mosaicPath) == MosaicFormat::Jpeg) {
        const std::string copyPath = FindLosslessCopy(request.cacheFolder, request.mosaicPath);
        std::unique_ptr<PictureRowReader> copy;
        try {
            if (!copyPath.empty()) copy = OpenMosaicReader(copyPath, ceiling);
        } catch (const std::exception&) {
            copy.reset();  // a damaged copy is no copy
        }
        std::string why;
        if (copy && copy->Width() == width && copy->Height() == height &&
            FadeRows(*copy, original, request.blendPercent, makeConsumers(width, height, resolution), why) ==
                Outcome::Done)
            return true;
    }
    std::string why;
    if (FadeRows(*mosaic, original, request.blendPercent, makeConsumers(width, height, resolution), why) ==
        Outcome::SourceFailed) {
        Explain(failure, request.mosaicPath, why);
        return false;
    }
    return true;
}

}  // namespace

bool CrossFadeMosaicFile(const CrossFadeRequest& request, PictureLoadFailure* failure) {
    const std::string& path = request.mosaicPath;
    const MosaicFormat format = MosaicFormatOf(MosaicOutputName(path));
    std::unique_ptr<PictureWriter> writer;
    std::unique_ptr<LosslessCopyWriter> lossless;
    const MakeConsumers make = [&](int width, int height, PictureResolution resolution) {
        writer.reset();  // an earlier try's temporary goes first
        lossless.reset();
        const MosaicWriterOptions options{.dpi = resolution.dpi,
                                          .quality = request.quality,
                                          .bmpPixelsPerMetre = resolution.pixelsPerMetre};
        writer = OpenMosaicFile(format, path, width, height, options);
        std::vector<RowConsumer*> consumers = {writer.get()};
        if (format == MosaicFormat::Jpeg && !request.cacheFolder.empty()) {
            lossless = std::make_unique<LosslessCopyWriter>(request.cacheFolder, path, width, height);
            consumers.push_back(lossless.get());
        }
        return consumers;
    };
    if (!Fade(request, make, failure)) return false;
    writer->Publish();
    if (lossless) lossless->Publish();
    return true;
}

bool CrossFadePreview(const CrossFadeRequest& request, int boxWidth, int boxHeight, Bitmap& fitted,
                      PictureLoadFailure* failure) {
    try {
        std::unique_ptr<BoxFitStream> fitting;
        const MakeConsumers make = [&](int width, int height, PictureResolution) {
            fitting = std::make_unique<BoxFitStream>(width, height, boxWidth, boxHeight);
            return std::vector<RowConsumer*>{fitting.get()};
        };
        return Fade(request, make, failure) && fitting->Fitted(fitted);
    } catch (...) {
        return false;
    }
}

}  // namespace pixadra
