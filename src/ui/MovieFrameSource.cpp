#include "MovieFrameSource.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoSink>
#include <cstring>

#include "imaging/Bitmap.h"

namespace pixadra {

void MovieFrameSource::ChooseBackend() {
    // The GStreamer backend of Qt 6.4 corrupts the heap at exit; FFmpeg's ships in the same package.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

MovieFrameSource::MovieFrameSource(QObject* parent) : QObject(parent) {}

MovieFrameSource::~MovieFrameSource() {
    release();
}

void MovieFrameSource::release() {
    ++generation_;
    if (player_) player_->stop();
    player_.reset();
    audio_.reset();
    sink_.reset();
    played_ = false;
    ended_ = false;
    refused_ = false;
    first_ = QVideoFrame();
    newest_ = QVideoFrame();
    converted_ = QImage();
    convertedFirst_ = QImage();
}

void MovieFrameSource::open(const QString& path) {
    release();
    emit frameChanged();
    sink_ = std::make_unique<QVideoSink>();
    // A movie with sound stalls when an audio output without a device is attached (headless
    // machines), so sound plays only where there is somewhere to play it.
    if (!QMediaDevices::audioOutputs().isEmpty()) audio_ = std::make_unique<QAudioOutput>();
    player_ = std::make_unique<QMediaPlayer>();
    player_->setVideoSink(sink_.get());
    if (audio_) player_->setAudioOutput(audio_.get());

    // The sink may signal from the decoder's thread; the context object queues the frame to ours.
    const uint64_t generation = generation_;
    connect(sink_.get(), &QVideoSink::videoFrameChanged, this,
            [this, generation](const QVideoFrame& frame) { takeFrame(generation, frame); });
    // A backend may tell a file that does not play by its status, by an error, or by both: it is
    // said once.
    const auto refuse = [this, generation] {
        if (generation != generation_ || refused_) return;
        refused_ = true;
        emit unplayable();
    };
    connect(player_.get(), &QMediaPlayer::mediaStatusChanged, this,
            [this, generation, refuse](QMediaPlayer::MediaStatus status) {
                if (generation != generation_) return;
                if (status == QMediaPlayer::InvalidMedia) refuse();
                if (status == QMediaPlayer::EndOfMedia) {
                    ended_ = true;
                    emit ended();
                }
            });
    connect(player_.get(), &QMediaPlayer::errorOccurred, this, [refuse] { refuse(); });
    player_->setSource(QUrl::fromLocalFile(path));
    // Paused, the player decodes the first frame and shows it.
    player_->pause();
}

void MovieFrameSource::play() {
    if (!player_) return;
    played_ = true;
    ended_ = false;
    player_->play();
}

void MovieFrameSource::stop() {
    if (player_ && player_->playbackState() == QMediaPlayer::PlayingState) player_->pause();
}

void MovieFrameSource::takeFrame(uint64_t generation, const QVideoFrame& frame) {
    // The player hands an empty frame when it stops or ends; the last picture stays the newest.
    if (generation != generation_ || !frame.isValid()) return;
    // Frames before the first play() are only shown: nothing was played yet to be grabbed.
    if (!played_) {
        const bool first = !first_.isValid();
        first_ = frame;
        convertedFirst_ = QImage();
        emit frameChanged();
        if (first) emit firstFrameShown();
        return;
    }
    newest_ = frame;
    ++frameNumber_;
    converted_ = QImage();
    emit frameChanged();
}

QImage MovieFrameSource::newestFrame() const {
    if (converted_.isNull() && newest_.isValid()) {
        converted_ = newest_.toImage().convertToFormat(QImage::Format_BGR888);
    }
    return converted_;
}

QImage MovieFrameSource::shownFrame() const {
    if (newest_.isValid()) return newestFrame();
    if (convertedFirst_.isNull() && first_.isValid()) {
        convertedFirst_ = first_.toImage().convertToFormat(QImage::Format_BGR888);
    }
    return convertedFirst_;
}

int64_t MovieFrameSource::newestFrameTimeMs() const {
    if (!newest_.isValid()) return 0;
    if (newest_.startTime() >= 0) return newest_.startTime() / 1000;
    return player_ ? player_->position() : 0;
}

bool MovieFrameSource::grab(Bitmap& frame) const {
    const QImage image = newestFrame();
    if (image.isNull()) return false;
    Bitmap copy(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(copy.Row(y), image.constScanLine(y), copy.Stride());
    }
    frame = std::move(copy);
    return true;
}

}  // namespace pixadra
