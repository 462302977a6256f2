/*
 * Converts paragraph indents between Qt block formats, whole points and ruler pixels, and provides
 * the ruler widget with its three markers. The noteruler functions are pure arithmetic.
 * IndentsFromBlock and ApplyIndents translate between a QTextBlockFormat and TParaIndents. The
 * *MarkerLeft functions place markers from indents, and the Release* functions turn a dropped
 * marker back into indents. TIndentMarker only reports pointer x in ruler coordinates through
 * pressed, moved and released, and leaves moving and the arithmetic to whoever listens.
 */
#include "kit/notes/NoteRuler.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlockFormat>

#include <cmath>

namespace kit {

namespace noteruler {

int roundHalfEven(double v)
{
    // For example, 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(v)); // the default rounding mode sends halves to even
}

int IndentToRuler(int points)
{
    // 9 points give 12 pixels and 3 points give 4.
    return roundHalfEven(points * kPixelsPerPoint);
}

int RulerToIndent(double pixels)
{
    // 10 pixels give 7.5 points, which rounds to 8.
    return roundHalfEven(pixels / kPixelsPerPoint);
}

TParaIndents IndentsFromBlock(const QTextBlockFormat &f)
{
    TParaIndents in;
    // For example, leftMargin 16 px and textIndent -8 px give Left 6, First (16-8)/(4/3) = 6, and
    // Right from rightMargin alone.
    in.Left = -roundHalfEven(f.textIndent() / kPixelsPerPoint);
    in.First = roundHalfEven((f.leftMargin() + f.textIndent()) / kPixelsPerPoint);
    in.Right = roundHalfEven(f.rightMargin() / kPixelsPerPoint);
    return in;
}

void ApplyIndents(QTextBlockFormat &f, const TParaIndents &in)
{
    // The inverse of IndentsFromBlock: First 6 and Left 6 give leftMargin 16 px and textIndent -8
    // px.
    f.setLeftMargin((in.First + in.Left) * kPixelsPerPoint);
    f.setTextIndent(-in.Left * kPixelsPerPoint);
    f.setRightMargin(in.Right * kPixelsPerPoint);
}

int FirstMarkerLeft(const TParaIndents &in, int formatLeft, int half)
{
    // The marker is centred on the indent; formatLeft 6, First 9 (12 px) and half 5 give 13.
    return formatLeft + IndentToRuler(in.First) - half;
}

int LeftMarkerLeft(const TParaIndents &in, int formatLeft, int half)
{
    // The left marker stands where the other lines start, at First + Left.
    return formatLeft + IndentToRuler(in.First + in.Left) - half;
}

int RightMarkerLeft(const TParaIndents &in, int formatRight, int half)
{
    // Measured inward from the right edge of the formatting rectangle.
    return formatRight - IndentToRuler(in.Right) - half;
}

int PressMarkerLeft(int pointerX, int half)
{
    return std::max(0, pointerX - half);
}

int DragMarkerLeft(int pointerX, int half, int rulerWidth)
{
    // The marker stays on the ruler; with width 400 and half 5 its left edge stays within 0..390.
    return std::min(std::max(0, pointerX - half), rulerWidth - 2 * half);
}

TParaIndents ReleaseLeft(const TParaIndents &in, int markerLeft, int half, int formatLeft)
{
    TParaIndents out = in;
    // Marker centre minus formatLeft gives points from the text edge, and First is subtracted to
    // make Left relative to it. For example, markerLeft 25, half 5 and formatLeft 6 give 24 px =
    // 18 pt, so Left = 12 with First 6. The floor -First keeps the other lines from starting left
    // of the edge.
    out.Left = std::max(-in.First, RulerToIndent(markerLeft + half - formatLeft) - in.First);
    return out;
}

TParaIndents ReleaseFirst(const TParaIndents &in, int markerLeft, int half, int leftMarkerLeft, int leftHalf,
                          int formatLeft)
{
    TParaIndents out = in;
    // First comes from its own marker; Left is then recomputed from the unmoved left marker
    // against the new First, so the other lines keep their place.
    out.First = roundHalfEven((markerLeft + half - formatLeft) / kPixelsPerPoint);
    return ReleaseLeft(out, leftMarkerLeft, leftHalf, formatLeft);
}

TParaIndents ReleaseRight(const TParaIndents &in, int markerLeft, int half, int formatRight)
{
    TParaIndents out = in;
    // Clamped at 0, so the right indent never goes negative.
    out.Right = std::max(0, RulerToIndent(formatRight - (markerLeft + half)));
    return out;
}

} // namespace noteruler

TIndentMarker::TIndentMarker(Kind kind, QWidget *ruler) : QWidget(ruler), m_kind(kind)
{
    // 11 pixels wide, so half() is 5.
    setFixedSize(11, 11);
    setCursor(Qt::SizeHorCursor);
}

void TIndentMarker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(palette().color(QPalette::WindowText));
    p.setBrush(palette().color(QPalette::Button));
    QPainterPath path;
    const double w = width() - 1, h = height() - 1;
    if (m_kind == FirstIndent) { // pointing down onto the line
        path.moveTo(0.5, 0.5);
        path.lineTo(w, 0.5);
        path.lineTo(w / 2 + 0.5, h);
    } else { // pointing up from below the line
        path.moveTo(w / 2 + 0.5, 0.5);
        path.lineTo(w, h);
        path.lineTo(0.5, h);
    }
    path.closeSubpath();
    p.drawPath(path);
}

void TIndentMarker::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_down = true;
    // Positions are reported in ruler coordinates, which the placing functions expect.
    emit pressed(mapToParent(e->position().toPoint()).x());
}

void TIndentMarker::mouseMoveEvent(QMouseEvent *e)
{
    // Moves count only after a left press on this same marker.
    if (m_down)
        emit moved(mapToParent(e->position().toPoint()).x());
}

void TIndentMarker::mouseReleaseEvent(QMouseEvent *e)
{
    if (!m_down || e->button() != Qt::LeftButton)
        return;
    m_down = false;
    emit released(mapToParent(e->position().toPoint()).x());
}

TNoteRuler::TNoteRuler(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Ruler"));
    setFrameShape(QFrame::StyledPanel);
    setFixedHeight(26);
    RulerLine = new QFrame(this);
    RulerLine->setObjectName(QStringLiteral("RulerLine"));
    RulerLine->setFrameShape(QFrame::HLine);
    RulerLine->setFrameShadow(QFrame::Sunken);
    FirstInd = new TIndentMarker(TIndentMarker::FirstIndent, this);
    FirstInd->setObjectName(QStringLiteral("FirstInd"));
    LeftInd = new TIndentMarker(TIndentMarker::LeftIndent, this);
    LeftInd->setObjectName(QStringLiteral("LeftInd"));
    RightInd = new TIndentMarker(TIndentMarker::RightIndent, this);
    RightInd->setObjectName(QStringLiteral("RightInd"));
    // The first-line marker sits above the ruler line (y 11, 3 px high), and the other two sit
    // below it.
    FirstInd->move(0, 2);
    LeftInd->move(0, 13);
    RightInd->move(0, 13);
    layoutLine();
}

void TNoteRuler::layoutLine()
{
    // Clamped at 0 so a very narrow ruler gets no negative width.
    RulerLine->setGeometry(noteruler::kFormatOffset, 11, std::max(0, width() - 2 * noteruler::kFormatOffset), 3);
}

void TNoteRuler::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    layoutLine();
}

void TNoteRuler::paintEvent(QPaintEvent *e)
{
    QFrame::paintEvent(e);
    // A mark at every tab stop of the editor (eight average characters apart).
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    // Eight 'x' widths apart, but never less than 8 pixels.
    const int step = std::max(8, fontMetrics().horizontalAdvance(QLatin1Char('x')) * 8);
    // Marks start one step in from the left offset and stop before the right offset.
    for (int x = noteruler::kFormatOffset + step; x < width() - noteruler::kFormatOffset; x += step)
        p.drawLine(x, 9, x, 16);
}

} // namespace kit
