#pragma once
// The movie player of the movie page: plays one movie file into a video sink (with sound when
// the machine has an audio output) and keeps the newest decoded frame for painting and grabbing.
#include <QImage>
#include <QObject>
#include <QString>
#include <QVideoFrame>
#include <cstdint>
#include <memory>

class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

namespace pixadra {

class Bitmap;

class MovieFrameSource : public QObject {
    Q_OBJECT

  public:
    // Picks the Qt Multimedia backend that plays reliably here (FFmpeg) unless the environment
    // names one already. Call before the application object is created.
    static void ChooseBackend();

    explicit MovieFrameSource(QObject* parent = nullptr);
    ~MovieFrameSource() override;

    // Releases the current movie and prepares a fresh player for `path`; nothing plays yet, but
    // its first frame is decoded to be shown (firstFrameShown, then shownFrame). A file that
    // cannot be played delivers no frames and signals unplayable.
    void open(const QString& path);
    // Starts or continues playback at normal speed; does nothing before open().
    void play();
    // Pauses playback; the newest frame stays, and play() continues from here.
    void stop();

    // Copies the newest frame into `frame` at the video's own size (24-bit BGR). Returns false,
    // leaving `frame` untouched, when no frame has been played since open(). Throws SizeError for a
    // frame too large for a Bitmap.
    bool grab(Bitmap& frame) const;
    // The newest frame as a picture; null when there is none.
    QImage newestFrame() const;
    bool hasFrame() const { return newest_.isValid(); }
    // What the movie shows now: the newest frame, or before playing its first one.
    QImage shownFrame() const;
    // A movie is open whose first frame has been decoded: it can be played.
    bool playable() const { return newest_.isValid() || first_.isValid(); }
    // play() would start the movie from its beginning: it has not played since open(), or it has
    // played to its end.
    bool startsFromTheBeginning() const { return !played_ || ended_; }
    // The playing time of the newest frame in milliseconds (0 when there is none).
    int64_t newestFrameTimeMs() const;
    // Counts the frames that have arrived, across movies: a grab that returns the same number as
    // an earlier one returns the same picture (the movie has ended or is paused).
    uint64_t newestFrameNumber() const { return newest_.isValid() ? frameNumber_ : 0; }
    bool hasAudio() const { return audio_ != nullptr; }

  signals:
    // The newest frame has changed (to none on open()), or the first frame has come.
    void frameChanged();
    // The opened movie's first frame has been decoded: it plays.
    void firstFrameShown();
    // The file does not play (not a movie, or damaged).
    void unplayable();
    // Playing has reached the movie's end; the last frame stays the newest.
    void ended();

  private:
    void release();
    void takeFrame(uint64_t generation, const QVideoFrame& frame);

    // Declared in this order so that the player goes before the sink and audio output it uses.
    std::unique_ptr<QVideoSink> sink_;
    std::unique_ptr<QAudioOutput> audio_;
    std::unique_ptr<QMediaPlayer> player_;

    // Frames arrive through queued signals; the generation drops those of a released player.
    uint64_t generation_ = 0;
    bool played_ = false;   // play() was called since open()
    bool ended_ = false;    // played to the end since the last play()
    bool refused_ = false;  // unplayable() was signalled since open()
    QVideoFrame first_;     // the frame shown before playing
    QVideoFrame newest_;
    uint64_t frameNumber_ = 0;       // of newest_
    mutable QImage converted_;       // newest_ as an image, made on first use
    mutable QImage convertedFirst_;  // first_ as an image
};

}  // namespace pixadra
