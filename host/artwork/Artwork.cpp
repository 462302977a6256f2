/*
 * Draws all of the program's pictures with QPainter into transparent pixmaps: the ring-shaped
 * splash background, the segmented progress ring, the catalogue icons with their colour-in
 * animation, and the tool bar icons. Small icons are painted by helpers that work on a 32-unit
 * grid. drawIcon scales the painter to the requested pixel size before handing it to them, and
 * drawCatalogue sets the shared outline pen and picks the shape. blend moves a colour between two
 * states, both for the icon animation and for shading the progress segments. The public functions
 * keep no state, so each call builds a new pixmap or icon.
 */
#include "host/artwork/Artwork.h"

#include <QConicalGradient>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <functional>

namespace host::artwork {

namespace {

// Outline and text colour shared by the splash ring, the progress ring and the tool bar icons.
const QColor kInk(0x1f, 0x3a, 0x93);
// Indexed by catalogue number minus one, so catalogue 1 takes the first entry and catalogue 4 the
// last.
const QColor kCatalogueColours[] = {QColor(0xc0, 0x39, 0x2b), QColor(0x27, 0xae, 0x60), QColor(0x8e, 0x44, 0xad),
                                    QColor(0xe6, 0x7e, 0x22)};

QColor blend(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QPixmap blank(int w, int h)
{
    QPixmap pm(w, h);
    // A new pixmap's contents are undefined, so it is cleared to transparent; whatever is not
    // painted afterwards stays see-through.
    pm.fill(Qt::transparent);
    return pm;
}

// Icons are drawn on a 32-unit grid and scaled.
void drawBooks(QPainter &p, const QColor &c)
{
    const QColor spines[] = {c, c.darker(130), c.lighter(130)};
    // Every book's bottom is at 27 (6+21, 9+18, 4+23), so all three stand on the shelf line drawn
    // at 27.5.
    const QRectF books[] = {{5, 6, 6, 21}, {12, 9, 6, 18}, {19, 4, 7, 23}};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(spines[i]);
        p.drawRoundedRect(books[i], 1, 1);
        p.drawLine(QPointF(books[i].left() + 1, books[i].top() + 4), QPointF(books[i].right() - 1, books[i].top() + 4));
    }
    p.drawLine(QPointF(3, 27.5), QPointF(29, 27.5));
}

void drawCassette(QPainter &p, const QColor &c)
{
    p.setBrush(c);
    p.drawRoundedRect(QRectF(3, 8, 26, 17), 2, 2);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(7, 11, 18, 8), 3, 3);
    p.setBrush(c.darker(140));
    p.drawEllipse(QPointF(11, 15), 2.5, 2.5);
    p.drawEllipse(QPointF(21, 15), 2.5, 2.5);
    p.drawLine(QPointF(9, 22), QPointF(23, 22));
}

void drawDisc(QPainter &p, const QColor &c)
{
    // Stops 0 and 1 share the same lighter colour, so no seam shows where the conical sweep wraps
    // around.
    QConicalGradient g(16, 16, 45);
    g.setColorAt(0, c.lighter(160));
    g.setColorAt(0.25, c);
    g.setColorAt(0.5, c.lighter(170));
    g.setColorAt(0.75, c.darker(120));
    g.setColorAt(1, c.lighter(160));
    p.setBrush(g);
    p.drawEllipse(QPointF(16, 16), 13, 13);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 16), 4, 4);
    // With no brush, the radius-2 circle is drawn only as an outline inside the white centre.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(16, 16), 2, 2);
}

void drawDrive(QPainter &p, const QColor &c)
{
    p.setBrush(c);
    p.drawRoundedRect(QRectF(4, 6, 24, 20), 2, 2);
    p.setBrush(c.lighter(150));
    p.drawEllipse(QPointF(16, 14), 6.5, 6.5);
    p.setBrush(c.darker(150));
    p.drawEllipse(QPointF(16, 14), 1.5, 1.5);
    p.drawLine(QPointF(7, 23), QPointF(13, 23));
    p.setBrush(QColor(0x2e, 0xcc, 0x71));
    p.drawEllipse(QPointF(24, 23), 1.2, 1.2);
}

void drawCatalogue(QPainter &p, int catalogue, const QColor &c)
{
    // One pen serves every shape, a darker shade of the icon's own colour, so a colour change
    // during the animation also reaches the outlines.
    p.setPen(QPen(c.darker(170), 1.2));
    switch (catalogue) {
    case 1: drawBooks(p, c); break;
    case 2: drawCassette(p, c); break;
    case 3: drawDisc(p, c); break;
    // Any number other than 1, 2 or 3 draws the drive.
    default: drawDrive(p, c); break;
    }
}

QPixmap drawIcon(int size, const std::function<void(QPainter &)> &paint)
{
    QPixmap pm = blank(size, size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 32-unit grid onto size pixels: at size 16 the factor is 0.5, so the grid centre
    // (16, 16) lands on pixel (8, 8).
    p.scale(size / 32.0, size / 32.0);
    paint(p);
    return pm;
}

} // namespace

QPixmap splashRing()
{
    const int s = kSplashSize;
    QPixmap pm = blank(s, s);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The focal point at (0.4s, 0.35s) lies up and left of the centre, which puts the brightest
    // spot there.
    QRadialGradient g(QPointF(s / 2.0, s / 2.0), s / 2.0, QPointF(s * 0.4, s * 0.35));
    g.setColorAt(0, QColor(0xfd, 0xfe, 0xff));
    g.setColorAt(0.7, QColor(0xe4, 0xee, 0xfb));
    g.setColorAt(1, QColor(0xa9, 0xc4, 0xeb));
    QPainterPath ring;
    ring.addEllipse(QRectF(1, 1, s - 2, s - 2));
    // Both ellipses are in one path, which fills with the odd-even rule, so the second one becomes
    // a hole; splashRegion cuts the same 68-pixel hole out of the window.
    ring.addEllipse(QRectF(157, 157, 68, 68));
    p.setPen(QPen(kInk, 2.5));
    p.setBrush(g);
    p.drawPath(ring);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x1f, 0x3a, 0x93, 70), 1));
    // A faint circle 12 pixels in from the edge, drawn without fill.
    p.drawEllipse(QRectF(12, 12, s - 24, s - 24));

    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(34);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(f);
    p.setPen(kInk);
    // The name fills the band from y 30 to 74; the smaller word below it sits in the band from 124
    // to 140.
    p.drawText(QRectF(0, 30, s, 44), Qt::AlignCenter, QStringLiteral("Zelbrin"));
    f.setPixelSize(12);
    f.setBold(false);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 5);
    p.setFont(f);
    p.setPen(QColor(0x1f, 0x3a, 0x93, 170));
    p.drawText(QRectF(0, 124, s, 16), Qt::AlignCenter, QStringLiteral("CATALOG"));
    return pm;
}

QPixmap progressFrame(int frame)
{
    // Out-of-range frames are clamped, so -1 draws as frame 0 and 25 draws as frame 20.
    frame = qBound(0, frame, kProgressFrames - 1);
    const int s = 111;
    QPixmap pm = blank(s, s);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(s / 2.0, s / 2.0);
    // There are 20 segments for 21 frames. Frame k lights segments 0..k-1, so frame 0 lights none
    // and frame 20 lights all of them.
    const int segments = kProgressFrames - 1;
    for (int i = 0; i < segments; ++i) {
        // Qt angles run counterclockwise from three o'clock, so 90 is twelve o'clock. Each segment
        // owns 18 degrees and leaves 2 at each end as a gap. Segment 0 starts at 88 and its span
        // of -14 sweeps clockwise to 74; segment 1 runs from 70 to 56.
        const double a0 = 90.0 - i * 360.0 / segments - 2.0;
        const double span = -(360.0 / segments - 4.0);
        QPainterPath seg;
        // The path follows the outer arc (radius 52), comes back along the inner arc (radius 38)
        // and closes into a ring-shaped wedge.
        seg.arcMoveTo(QRectF(c.x() - 52, c.y() - 52, 104, 104), a0);
        seg.arcTo(QRectF(c.x() - 52, c.y() - 52, 104, 104), a0, span);
        seg.arcTo(QRectF(c.x() - 38, c.y() - 38, 76, 76), a0 + span, -span);
        seg.closeSubpath();
        const bool lit = i < frame;
        p.setPen(Qt::NoPen);
        // Lit segments shift towards kInk with their index, so segment 10 gets the colour halfway
        // between; unlit ones are a faint, translucent ink.
        p.setBrush(lit ? blend(QColor(0x5d, 0x9c, 0xec), kInk, double(i) / segments) : QColor(0x1f, 0x3a, 0x93, 28));
        p.drawPath(seg);
    }
    return pm;
}

QPixmap catalogueIcon(int catalogue, int size, int frame)
{
    frame = qBound(0, frame, kIconFrames - 1);
    // t runs from 0 at the first frame to 1 at the last; frame 3 of 0..6 gives 0.5.
    const double t = double(frame) / (kIconFrames - 1);
    const QColor full = kCatalogueColours[qBound(1, catalogue, 4) - 1];
    const QColor c = blend(QColor(0xb0, 0xb6, 0xc0), full, t);
    return drawIcon(size, [&](QPainter &p) {
        // The found icon hops once while it takes on its colour.
        const double lift = std::sin(t * M_PI) * 3.0;
        // The lift is 0 at frames 0 and 6 and peaks at 3 grid units at frame 3, which is 1.5
        // pixels at size 16.
        p.translate(0, -lift);
        drawCatalogue(p, catalogue, c);
    });
}

QIcon catalogueWindowIcon(int catalogue)
{
    QIcon icon;
    // Each size gets a pixmap drawn for it, so QIcon can pick a matching one instead of scaling a
    // single image.
    for (int size : {16, 24, 32})
        icon.addPixmap(catalogueIcon(catalogue, size));
    return icon;
}

QIcon referenceListIcon(int catalogue)
{
    QIcon icon;
    for (int size : {16, 24, 32}) {
        icon.addPixmap(drawIcon(size, [&](QPainter &p) {
            // A small card with lines in front of the catalogue's icon.
            p.save();
            // Shrunk to 0.8 and moved 3 units up and left, the catalogue icon covers about (-3,
            // -3) to (22.6, 22.6), which leaves the lower right for the card. save and restore
            // keep this transform and pen off the card.
            p.translate(-3, -3);
            p.scale(0.8, 0.8);
            drawCatalogue(p, catalogue, kCatalogueColours[catalogue - 1]);
            p.restore();
            p.setPen(QPen(kInk, 1.2));
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(15, 14, 15, 16), 1.5, 1.5);
            for (int y : {18, 22, 26})
                p.drawLine(QPointF(18, y), QPointF(27, y));
        }));
    }
    return icon;
}

QIcon settingsIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32}) {
        icon.addPixmap(drawIcon(size, [](QPainter &p) {
            QPainterPath gear;
            const int teeth = 8;
            for (int i = 0; i < teeth * 2; ++i) {
                // Sixteen points, 22.5 degrees apart, alternate between radius 14 and 10.5 and so
                // make 8 teeth; point 0 is a tip at (30, 16).
                const double a = i * M_PI / teeth;
                const double r = (i % 2) ? 10.5 : 14.0;
                const QPointF pt(16 + r * std::cos(a), 16 + r * std::sin(a));
                if (i == 0)
                    gear.moveTo(pt);
                else
                    gear.lineTo(pt);
            }
            gear.closeSubpath();
            // Because the circle is added to the same path, odd-even filling turns it into a hole
            // in the gear.
            gear.addEllipse(QPointF(16, 16), 4.5, 4.5);
            p.setPen(QPen(kInk.darker(120), 1.2));
            p.setBrush(QColor(0x7f, 0x8c, 0x8d));
            p.drawPath(gear);
        }));
    }
    return icon;
}

QIcon exitIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32}) {
        icon.addPixmap(drawIcon(size, [](QPainter &p) {
            p.setPen(QPen(kInk.darker(120), 1.2));
            p.setBrush(QColor(0xa0, 0x6a, 0x3c));
            p.drawRect(QRectF(5, 4, 14, 24));
            p.setBrush(QColor(0xf1, 0xc4, 0x0f));
            p.drawEllipse(QPointF(16, 17), 1.3, 1.3);
            // The arrow is a shaft plus two head strokes that meet at its tip, (29, 16).
            QPen arrow(QColor(0xc0, 0x39, 0x2b), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(arrow);
            p.drawLine(QPointF(20, 16), QPointF(29, 16));
            p.drawLine(QPointF(25.5, 12.5), QPointF(29, 16));
            p.drawLine(QPointF(25.5, 19.5), QPointF(29, 16));
        }));
    }
    return icon;
}

} // namespace host::artwork
