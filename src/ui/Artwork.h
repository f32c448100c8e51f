#pragma once
// The window's pictures, drawn at start-up so they stay sharp and need no files: the left
// column's decoration, the banner, the shape pictures, the link icons and the button glyphs.
#include <QIcon>
#include <QPixmap>
#include <QSize>

#include "imaging/TileShape.h"

namespace pixadra::artwork {

enum class Glyph {
    Next,
    Prev,
    Cancel,
    Open,
    Save,
    Folder,
    Preview,
    Delete,
    Export,
    DeleteDatabase,
    Film,
    Play,
    Stop
};

// The left column: a blue band, the card that holds the preview, and below it a strip of
// tiles this wide from the window's left edge.
inline constexpr int kDecorationStripWidth = 270;
QPixmap Decoration(QSize size);
// The program's icon drawn for the preview when it has no picture to show.
QPixmap ProgramEmblem(QSize size);
QPixmap Banner(QSize size);
QPixmap WelcomePicture(QSize size);
QPixmap DonePicture(QSize size);
QPixmap ShapePicture(TileShape shape, QSize size);
QPixmap SourcePicture(bool movie, QSize size);
QIcon MailIcon(int side);
QIcon WebIcon(int side);
QIcon ButtonGlyph(Glyph glyph);

}  // namespace pixadra::artwork
