/*
 * Draws every picture and icon of the window in code with QPainter, from one shared palette and
 * one sunset-over-water scene. SceneColor maps a point in 0..1 coordinates to a colour of that
 * scene. The pictures sample it in three ways: pixel rows for a smooth photo, PaintMosaic for
 * jittered rounded tiles, and a 6 x 6 grid for the emblem. Each public function fills a
 * transparent pixmap of the requested size and returns it after drawing; the small icons go
 * through RoundIcon or draw into a fixed 16 px square. Fixed seeds keep every mosaic the same on
 * every run.
 */
#include "Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace pixadra::artwork {
namespace {

// One palette for everything: deep blue, teal, amber, coral and a soft paper white.
const QColor kNavy(0x1c, 0x3d, 0x5a);
const QColor kTeal(0x1f, 0x8a, 0x9b);
const QColor kAmber(0xf2, 0xa5, 0x41);
const QColor kCoral(0xe4, 0x57, 0x2e);
const QColor kSky(0x8e, 0xc5, 0xe6);
const QColor kPaper(0xf4, 0xf6, 0xf8);
const QColor kInk(0x2b, 0x33, 0x3b);

// A small deterministic generator so the tiles look hand-placed but never change.
class Jitter {
  public:
    // Any seed works, zero included. The same seed always gives the same sequence, which is why
    // each picture passes its own fixed seed.
    explicit Jitter(uint32_t seed) : state_(seed) {}
    double Next() {
        // Unsigned arithmetic wraps modulo 2^32, so this step is defined for any state.
        state_ = state_ * 1664525u + 1013904223u;
        // The top 24 bits of the state, divided by 2^24, give a value in [0, 1); the low bits are
        // dropped.
        return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 24);
    }

  private:
    uint32_t state_;
};

QColor Mix(const QColor& a, const QColor& b, double t) {
    // Clamping keeps the result between the two colours, so callers may pass raw factors such as a
    // negative glow.
    t = std::clamp(t, 0.0, 1.0);
    // Each channel moves linearly from a to b; at t = 0.5, channels of 0.2 and 0.6 give 0.4. The
    // result is opaque whatever the alpha of a or b.
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// Colour of a sunset scene at (u, v) in 0..1: sky above, sun, water below.
QColor SceneColor(double u, double v) {
    // Sky takes the upper 58 % of the height and water the rest.
    const double horizon = 0.58;
    if (v < horizon) {
        // The sky runs from navy at v = 0 to coral just above the horizon.
        QColor sky = Mix(kNavy, kCoral, v / horizon);
        // Distance from the sun's centre at (0.62, 0.46). The vertical offset counts 1.4 times, so
        // the sun is an ellipse about 0.1 tall against 0.14 wide.
        const double d = std::hypot(u - 0.62, (v - 0.46) * 1.4);
        // Inside the sun the colour brightens toward its centre: pale yellow at d = 0, plain amber
        // at the rim.
        if (d < 0.14) return Mix(kAmber, QColor(0xff, 0xe0, 0x9a), 1.0 - d / 0.14);
        // A glow around the sun fades out at d = 0.3. At d = 0.2 the sky takes 16 % amber; beyond
        // 0.3 the factor is zero.
        return Mix(sky, kAmber, std::max(0.0, 0.3 - d) * 1.6);
    }
    // w runs from 0 at the horizon to 1 at the bottom edge, deepening the water from teal to navy.
    const double w = (v - horizon) / (1.0 - horizon);
    QColor water = Mix(kTeal, kNavy, w);
    // The sun's reflection is a column around u = 0.62 whose half-width shrinks from 0.12 at the
    // horizon to nothing at the bottom. It is cut into bands each 1/40 of the height; for example,
    // v = 0.6 gives fmod(24, 2) = 0, a lit band.
    if (std::abs(u - 0.62) < 0.12 * (1.0 - w) && std::fmod(v * 40, 2.0) < 1.0)
        water = Mix(water, kAmber, 0.6);
    return water;
}

// Fills a rectangle with small tiles of the scene, each slightly varied, like a mosaic.
void PaintMosaic(QPainter& p, const QRectF& area, double tile, uint32_t seed, double fadeFrom = 2.0) {
    // A fresh generator on each call, so the same seed repaints the same brightness pattern.
    Jitter jitter(seed);
    p.setPen(Qt::NoPen);
    for (double y = area.top(); y < area.bottom(); y += tile) {
        for (double x = area.left(); x < area.right(); x += tile) {
            // u and v are taken at each tile's top-left corner, so each tile shows one flat colour
            // of the scene.
            const double u = (x - area.left()) / area.width();
            const double v = (y - area.top()) / area.height();
            QColor c = SceneColor(u, v);
            // Brightness varies per tile with factors from 90 to 114; lighter with a factor below
            // 100 darkens the colour.
            c = c.lighter(90 + static_cast<int>(jitter.Next() * 25));
            // With the default fadeFrom of 2.0 no tile fades, since u stays below 1. With 0.55,
            // alpha falls linearly to zero at the right edge: u = 0.775 gives 0.5.
            if (u > fadeFrom)
                c.setAlphaF(static_cast<float>(std::max(0.0, 1.0 - (u - fadeFrom) / (1.0 - fadeFrom))));
            p.setBrush(c);
            // The half-pixel inset on each side leaves a one-pixel gap between neighbours, through
            // which the background shows.
            p.drawRoundedRect(QRectF(x + 0.5, y + 0.5, tile - 1.0, tile - 1.0), 1.5, 1.5);
        }
    }
}

QPixmap Blank(QSize size) {
    QPixmap pixmap(size);
    // A transparent start lets everything left undrawn show the widget behind the picture.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

}  // namespace

QPixmap Decoration(QSize size) {
    QPixmap pixmap = Blank(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A calm blue column that fades into the window's own colour at its right edge.
    QLinearGradient column(0, 0, size.width(), 0);
    column.setColorAt(0.0, Mix(kNavy, kTeal, 0.15));
    column.setColorAt(0.70, Mix(kNavy, kTeal, 0.45));
    // From 86 % of the width onward the gradient holds a fully transparent colour, so the band
    // ends before the right edge.
    column.setColorAt(0.86, QColor(kPaper.red(), kPaper.green(), kPaper.blue(), 0));
    // With a height of 360 or less, the mosaic area below has no height and no tiles are drawn.
    p.fillRect(pixmap.rect(), column);
    // Mosaic tiles below the preview, thinning out towards the right.
    PaintMosaic(p, QRectF(0, 360, kDecorationStripWidth, size.height() - 360), 15, 7, 0.55);
    // One white card holding the preview picture and, under it, the size of the mosaic.
    QRectF card(6, 7, 251, 345);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    // The shadow is drawn first, offset by (2, 3), so only its lower and right rims show past the
    // card.
    p.drawRoundedRect(card.translated(2, 3), 5, 5);
    p.setBrush(kPaper);
    // The card keeps a fixed 251 x 345 size at (6, 7), whatever size is passed.
    p.drawRoundedRect(card, 5, 5);
    // The preview paints its own grey box behind a picture, and the emblem without one.
    return pixmap;
}

QPixmap Banner(QSize size) {
    QPixmap pixmap = Blank(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Teal fades in from transparent at the left edge and turns navy toward the right.
    QLinearGradient base(0, 0, size.width(), 0);
    base.setColorAt(0.0, QColor(kTeal.red(), kTeal.green(), kTeal.blue(), 0));
    base.setColorAt(0.35, kTeal);
    base.setColorAt(1.0, kNavy);
    p.fillRect(pixmap.rect(), base);
    // The mosaic covers the right 68 %, starting at 32 % of the width, with 10 px tiles and no
    // fade.
    PaintMosaic(p, QRectF(size.width() * 0.32, 0, size.width() * 0.68, size.height()), 10, 3, 2.0);
    // Darken the mosaic a little so white text and icons stand out on it.
    QLinearGradient shade(0, 0, size.width(), 0);
    shade.setColorAt(0.0, QColor(0, 0, 0, 0));
    // Darkening grows from none at the left to navy at alpha 170 on the right, where the mosaic
    // lies.
    shade.setColorAt(0.5, QColor(kNavy.red(), kNavy.green(), kNavy.blue(), 110));
    shade.setColorAt(1.0, QColor(kNavy.red(), kNavy.green(), kNavy.blue(), 170));
    p.fillRect(pixmap.rect(), shade);
    return pixmap;
}

QPixmap WelcomePicture(QSize size) {
    QPixmap pixmap = Blank(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Left: the photograph; right: the same scene as a mosaic; an arrow between them.
    const double side = size.height() - 20;
    const QRectF photo(10, 10, side * 0.85, side);
    const QRectF mosaic(size.width() - 10 - side * 0.85, 10, side * 0.85, side);
    // Each frame gets its shadow first, then a white mount 4 px larger than the picture on every
    // side.
    for (const QRectF& r : {photo, mosaic}) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 50));
        p.drawRoundedRect(r.adjusted(-4, -4, 4, 4).translated(2, 3), 4, 4);
        p.setBrush(Qt::white);
        p.drawRoundedRect(r.adjusted(-4, -4, 4, 4), 4, 4);
    }
    // The photo samples the scene on every row and every second column, giving the smooth version
    // that the mosaic beside it breaks into tiles.
    for (int y = 0; y < static_cast<int>(photo.height()); ++y) {
        for (int x = 0; x < static_cast<int>(photo.width()); x += 2) {
            p.fillRect(QRectF(photo.left() + x, photo.top() + y, 2, 1),
                       SceneColor(x / photo.width(), y / photo.height()));
        }
    }
    // The mosaic uses 9 px tiles, seed 11 and no fade.
    PaintMosaic(p, mosaic, 9, 11);
    QPainterPath arrow;
    // The arrow is centred: an 18 px high shaft from cx - 28 to cx + 6, then a 40 px high head
    // ending in a tip at cx + 28.
    const double cx = size.width() / 2.0, cy = size.height() / 2.0;
    arrow.moveTo(cx - 28, cy - 9);
    arrow.lineTo(cx + 6, cy - 9);
    arrow.lineTo(cx + 6, cy - 20);
    arrow.lineTo(cx + 28, cy);
    arrow.lineTo(cx + 6, cy + 20);
    arrow.lineTo(cx + 6, cy + 9);
    arrow.lineTo(cx - 28, cy + 9);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kAmber);
    p.drawPath(arrow);
    return pixmap;
}

QPixmap ProgramEmblem(QSize size) {
    QPixmap pixmap = Blank(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The program's icon: a sunset over the sea in 6 x 6 tiles on a dark rounded square.
    const double side = std::min(size.width(), size.height()) * 0.6;
    const QRectF square((size.width() - side) / 2, (size.height() - side) / 2, side, side);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 45));
    // The corner radius is 14 % of the square; the shadow again sits down and right by (2, 3).
    p.drawRoundedRect(square.translated(2, 3), side * 0.14, side * 0.14);
    p.setBrush(QColor(0x10, 0x26, 0x3a));
    p.drawRoundedRect(square, side * 0.14, side * 0.14);
    // A 5.5 % margin inside, with the rest split into 6 cells. For a 100 x 100 pixmap, side is 60,
    // margin 3.3 and a cell 8.9 px.
    const double margin = side * 0.055, tile = (side - 2 * margin) / 6;
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 6; ++column) {
            // Each tile takes the scene colour at its cell's centre, (column + 0.5) / 6, with no
            // jitter.
            p.setBrush(SceneColor((column + 0.5) / 6, (row + 0.5) / 6));
            // Tiles are inset 1.5 px on each side, leaving 3 px of dark square between neighbours.
            p.drawRoundedRect(QRectF(square.left() + margin + column * tile + 1.5,
                                     square.top() + margin + row * tile + 1.5, tile - 3, tile - 3),
                              tile * 0.15, tile * 0.15);
        }
    }
    return pixmap;
}

QPixmap DonePicture(QSize size) {
    QPixmap pixmap = Blank(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The radius is 36 % of the shorter side, and the disc is centred.
    const double r = std::min(size.width(), size.height()) * 0.36;
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    // The gradient reaches 1.3 r, so the disc's rim sits at about 77 % of it and stays lighter
    // than plain teal.
    QRadialGradient glow(c, r * 1.3);
    glow.setColorAt(0.0, kTeal.lighter(130));
    glow.setColorAt(1.0, kTeal);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(c, r, r);
    QPainterPath tick;
    tick.moveTo(c + QPointF(-r * 0.45, 0));
    tick.lineTo(c + QPointF(-r * 0.12, r * 0.33));
    tick.lineTo(c + QPointF(r * 0.5, -r * 0.35));
    // A stroke 16 % of the radius thick with round ends draws the tick; the brush is cleared so
    // the open path is not filled.
    p.setPen(QPen(Qt::white, r * 0.16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
    return pixmap;
}

QPixmap ShapePicture(TileShape shape, QSize size) {
    QPixmap pixmap = Blank(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // 4 px of margin above and below; h is the tile's height.
    const double h = size.height() - 8;
    // Landscape is 4:3, portrait 3:4, and anything else square. At a height of 40, h is 32 and a
    // landscape tile is 42.7 x 32.
    QSizeF tile = shape == TileShape::Landscape  ? QSizeF(h * 4 / 3, h)
                  : shape == TileShape::Portrait ? QSizeF(h * 3 / 4, h)
                                                 : QSizeF(h, h);
    const QRectF r((size.width() - tile.width()) / 2, 4, tile.width(), tile.height());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 45));
    p.drawRoundedRect(r.translated(1.5, 2), 3, 3);
    // Rows sample the scene's middle column, u = 0.5, so the tile shows sky and water as
    // horizontal bands.
    for (int y = 0; y < static_cast<int>(r.height()); ++y) {
        p.fillRect(QRectF(r.left(), r.top() + y, r.width(), 1), SceneColor(0.5, y / r.height()));
    }
    p.setBrush(kAmber);
    // A separate sun sits right of centre at 42 % of the height, with a radius of a tenth of the
    // height.
    p.drawEllipse(QPointF(r.center().x() + r.width() * 0.12, r.top() + r.height() * 0.42), r.height() * 0.1,
                  r.height() * 0.1);
    p.setPen(QPen(kNavy, 1.2));
    p.setBrush(Qt::NoBrush);
    // The navy outline is drawn last so it lies on top of the fill.
    p.drawRoundedRect(r, 2, 2);
    return pixmap;
}

QPixmap SourcePicture(bool movie, QSize size) {
    QPixmap pixmap = Blank(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // 2 px in at the sides and 6 px at top and bottom.
    const QRectF r(2, 6, size.width() - 4, size.height() - 12);
    if (movie) {
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawRoundedRect(r, 3, 3);
        p.setBrush(kPaper);
        // Sprocket holes of 3 px every 6 px along both edges, in paper colour on the dark strip.
        for (double x = r.left() + 3; x < r.right() - 3; x += 6) {
            p.drawRect(QRectF(x, r.top() + 2, 3, 3));
            p.drawRect(QRectF(x, r.bottom() - 5, 3, 3));
        }
        // The frame leaves 8 px above and below for the holes.
        const QRectF frame = r.adjusted(4, 8, -4, -8);
        for (int y = 0; y < static_cast<int>(frame.height()); ++y) {
            p.fillRect(QRectF(frame.left(), frame.top() + y, frame.width(), 1),
                       SceneColor(0.5, y / frame.height()));
        }
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(kAmber.darker(115));
        QPainterPath back;
        // The folder's back: a tab 45 % of the width wide, joined to the body 4 px lower.
        back.addRoundedRect(QRectF(r.left(), r.top(), r.width() * 0.45, 8), 2, 2);
        back.addRoundedRect(QRectF(r.left(), r.top() + 4, r.width(), r.height() - 4), 3, 3);
        p.drawPath(back);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(r.left() + 5, r.top() + 7, r.width() - 10, r.height() - 14));
        const QRectF photo(r.left() + 8, r.top() + 10, r.width() - 16, r.height() - 20);
        for (int y = 0; y < static_cast<int>(photo.height()); ++y) {
            p.fillRect(QRectF(photo.left(), photo.top() + y, photo.width(), 1),
                       SceneColor(0.5, y / photo.height()));
        }
        p.setBrush(kAmber);
        // The front flap covers the lower 45 % and is drawn last, so the sheet looks tucked into
        // the folder.
        p.drawRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.55, r.width(), r.height() * 0.45), 3, 3);
    }
    return pixmap;
}

namespace {

QIcon RoundIcon(int side, const std::function<void(QPainter&, const QRectF&)>& draw) {
    QPixmap pixmap = Blank(QSize(side, side));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The circle is inset 1.5 px so the 1.5 px pen stays inside the pixmap.
    const QRectF circle(1.5, 1.5, side - 3.0, side - 3.0);
    p.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawEllipse(circle);
    // The callback draws in a box inset 24 % of the side on each edge; at side 32 the box is about
    // 13.6 px wide.
    draw(p, circle.adjusted(side * 0.24, side * 0.24, -side * 0.24, -side * 0.24));
    return QIcon(pixmap);
}

}  // namespace

QIcon MailIcon(int side) {
    return RoundIcon(side, [](QPainter& p, const QRectF& r) {
        // The envelope keeps the box's width and 70 % of its height.
        const QRectF env = r.adjusted(0, r.height() * 0.15, 0, -r.height() * 0.15);
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(env, 1.5, 1.5);
        QPainterPath flap;
        flap.moveTo(env.topLeft());
        // The flap meets one pixel below the envelope's centre.
        flap.lineTo(env.center().x(), env.center().y() + 1);
        flap.lineTo(env.topRight());
        p.drawPath(flap);
    });
}

QIcon WebIcon(int side) {
    return RoundIcon(side, [](QPainter& p, const QRectF& r) {
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r);
        // A meridian ellipse narrowed by 28 % of the width on each side; with the two centre lines
        // this draws a globe.
        p.drawEllipse(r.adjusted(r.width() * 0.28, 0, -r.width() * 0.28, 0));
        p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
        p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
    });
}

QIcon ButtonGlyph(Glyph glyph) {
    const int side = 16;
    QPixmap pixmap = Blank(QSize(side, side));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Navy is the default stroke; most cases set their own pen or brush.
    const QPen line(kNavy, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    // Cancel and Delete, Open and Folder, and Save and Export each share one drawing.
    switch (glyph) {
        case Glyph::Next:
            p.setPen(QPen(kTeal, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(std::array{QPointF(5, 3), QPointF(11, 8), QPointF(5, 13)}.data(), 3);
            break;
        case Glyph::Prev:
            p.setPen(QPen(kTeal, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(std::array{QPointF(11, 3), QPointF(5, 8), QPointF(11, 13)}.data(), 3);
            break;
        case Glyph::Cancel:
        case Glyph::Delete:
            p.setPen(QPen(kCoral, 2.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(4, 4), QPointF(12, 12));
            p.drawLine(QPointF(12, 4), QPointF(4, 12));
            break;
        case Glyph::Open:
        case Glyph::Folder:
            p.setPen(Qt::NoPen);
            p.setBrush(kAmber.darker(115));
            p.drawRoundedRect(QRectF(1.5, 3, 6, 3), 1, 1);
            p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 1.5, 1.5);
            p.setBrush(kAmber);
            p.drawRoundedRect(QRectF(1.5, 6.5, 13, 7), 1.5, 1.5);
            break;
        case Glyph::Save:
        case Glyph::Export:
            // A downward arrow in navy, then the tray under it in teal.
            p.drawLine(QPointF(8, 2), QPointF(8, 10));
            p.drawPolyline(std::array{QPointF(4.5, 7), QPointF(8, 10.5), QPointF(11.5, 7)}.data(), 3);
            p.setPen(QPen(kTeal, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(
                std::array{QPointF(2.5, 11), QPointF(2.5, 14), QPointF(13.5, 14), QPointF(13.5, 11)}.data(),
                4);
            break;
        case Glyph::Preview:
            // An eye: a navy outline, then a filled teal pupil with the pen removed.
            p.drawEllipse(QRectF(1.5, 4.5, 13, 7));
            p.setBrush(kTeal);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(8, 8), 2.4, 2.4);
            break;
        case Glyph::DeleteDatabase:
            p.setPen(QPen(kNavy, 1.4));
            // A cylinder: the top ellipse, two sides and an arc for the bottom.
            p.drawEllipse(QRectF(2, 2, 10, 3.5));
            p.drawLine(QPointF(2, 3.75), QPointF(2, 12));
            p.drawLine(QPointF(12, 3.75), QPointF(12, 12));
            // Arc angles are in sixteenths of a degree, so a sweep of 180° starting at 180° draws
            // the lower half.
            p.drawArc(QRectF(2, 10.25, 10, 3.5), 180 * 16, 180 * 16);
            p.setPen(QPen(kCoral, 2.0, Qt::SolidLine, Qt::RoundCap));
            // A coral cross over the lower right corner.
            p.drawLine(QPointF(10, 9), QPointF(15, 14));
            p.drawLine(QPointF(15, 9), QPointF(10, 14));
            break;
        case Glyph::Film:
            p.setPen(Qt::NoPen);
            p.setBrush(kInk);
            p.drawRoundedRect(QRectF(1, 3, 14, 10), 1.5, 1.5);
            p.setBrush(kPaper);
            // Holes at x = 2, 5, 8 and 11, four along each edge.
            for (int x = 2; x < 14; x += 3) {
                p.drawRect(QRectF(x, 4, 1.6, 1.6));
                p.drawRect(QRectF(x, 10.4, 1.6, 1.6));
            }
            p.setBrush(kSky);
            // A sky-coloured frame between the rows of holes.
            p.drawRect(QRectF(3, 6.3, 10, 3.4));
            break;
        case Glyph::Play:
            p.setPen(Qt::NoPen);
            p.setBrush(kTeal);
            p.drawPolygon(std::array{QPointF(4, 2.5), QPointF(13.5, 8), QPointF(4, 13.5)}.data(), 3);
            break;
        case Glyph::Stop:
            p.setPen(Qt::NoPen);
            p.setBrush(kCoral);
            p.drawRoundedRect(QRectF(3.5, 3.5, 9, 9), 1.5, 1.5);
            break;
    }
    return QIcon(pixmap);
}

}  // namespace pixadra::artwork
