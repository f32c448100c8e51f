/*
 * Paints the movie source's shown frame, scaled into the fixed view and centred on black. Each
 * frameChanged signal of the current source schedules a repaint, and every paint reads the frame
 * from the source anew.
 */
#include "VideoWindow.h"

#include <QPainter>

#include "MovieFrameSource.h"

namespace pixadra {

VideoWindow::VideoWindow(QWidget* parent) : QWidget(parent) {
    setFixedSize(kWidth, kHeight);
    // Every paint fills the whole widget black first, so Qt need not clear the background
    // beforehand.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoWindow::setSource(MovieFrameSource* source) {
    // Stops the old source's frames from repainting this view.
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_) connect(source_, &MovieFrameSource::frameChanged, this, qOverload<>(&QWidget::update));
    update();
}

QRect VideoWindow::FittedRect(QSize frame, QSize box) {
    if (frame.isEmpty() || box.isEmpty()) return QRect();
    const QSize fitted = frame.scaled(box, Qt::KeepAspectRatio);
    // Example: a 1920 x 1080 frame in 260 x 195 scales to 260 x 146, drawn 24 pixels from the top.
    return QRect(QPoint((box.width() - fitted.width()) / 2, (box.height() - fitted.height()) / 2), fitted);
}

void VideoWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!source_) return;
    const QImage frame = source_->shownFrame();
    if (frame.isNull()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(FittedRect(frame.size(), size()), frame);
}

}  // namespace pixadra
