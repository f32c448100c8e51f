/*
 * Turns Bitmaps into Qt images and keeps the last one shown, so the view can tell a picture from
 * the emblem it shows when empty.
 */
#include "PreviewView.h"

#include <QImage>
#include <QPixmap>

#include "Artwork.h"

namespace pixadra {

QImage ToQImage(const Bitmap& bitmap) {
    if (bitmap.Empty()) return QImage();
    // The QImage constructor that takes a data pointer only wraps the bitmap's memory, and copy()
    // makes the result independent of it.
    const QImage view(bitmap.Data(), bitmap.Width(), bitmap.Height(), static_cast<qsizetype>(bitmap.Stride()),
                      QImage::Format_BGR888);
    return view.copy();
}

PreviewView::PreviewView(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    // A picture stands in a grey box that shows the view's extent; without one the card shows.
    QPalette box = palette();
    box.setColor(QPalette::Window, QColor(0xe3, 0xe8, 0xec));
    setPalette(box);
    ShowEmblem();
}

void PreviewView::Show(const Bitmap& picture) {
    picture_ = picture;
    // The grey box is painted only behind a picture; ShowEmblem turns it off again.
    setAutoFillBackground(true);
    setPixmap(QPixmap::fromImage(ToQImage(picture_)));
}

void PreviewView::Clear() {
    picture_ = Bitmap();
    ShowEmblem();
}

void PreviewView::ShowEmblem() {
    setAutoFillBackground(false);
    setPixmap(artwork::ProgramEmblem(size()));
}

void PreviewView::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // The emblem is drawn for the current size, so it is drawn again whenever the view is resized
    // while empty.
    if (picture_.Empty()) ShowEmblem();
}

}  // namespace pixadra
