#pragma once
// The note editor's ruler: the indent arithmetic between the rich-text paragraph model and ruler
// pixels, and the ruler with its three draggable markers.
#include <QFrame>
#include <QWidget>

class QTextBlockFormat;

namespace kit {

// A paragraph's indents the way the old rich-text control gave them, in whole points:
// First is where the first line starts, Left where the other lines start counted from First,
// Right the gap at the right edge.
struct TParaIndents {
    int First = 0;
    int Left = 0;
    int Right = 0;
    bool operator==(const TParaIndents &o) const { return First == o.First && Left == o.Left && Right == o.Right; }
};

namespace noteruler {

// The ruler shows 4/3 pixels per point.
inline constexpr double kPixelsPerPoint = 4.0 / 3.0;
// The text starts 6 pixels right of the editor's left edge (the formatting rectangle's offset).
inline constexpr int kFormatOffset = 6;

// Rounds halves to the even neighbour, as the old arithmetic did.
int roundHalfEven(double v);

// Points to ruler pixels (counted from the formatting rectangle's edge) and back.
int IndentToRuler(int points);
int RulerToIndent(double pixels);

// Qt keeps a paragraph as a left margin plus a first-line offset (pixels at 4/3 per point):
// leftMargin = (First + Left) px, textIndent = -Left px, rightMargin = Right px.
TParaIndents IndentsFromBlock(const QTextBlockFormat &format);
void ApplyIndents(QTextBlockFormat &format, const TParaIndents &indents);

// Where the markers sit: the left edge of a marker of half-width `half` centred on its indent.
// formatLeft/formatRight: the formatting rectangle's edges in ruler coordinates.
int FirstMarkerLeft(const TParaIndents &in, int formatLeft, int half);
int LeftMarkerLeft(const TParaIndents &in, int formatLeft, int half);
int RightMarkerLeft(const TParaIndents &in, int formatRight, int half);

// Dragging: a press puts the marker under the pointer; a move keeps it on the ruler.
int PressMarkerLeft(int pointerX, int half);
int DragMarkerLeft(int pointerX, int half, int rulerWidth);

// Releasing a marker (its left edge and half-width) gives the new indents. Releasing the
// first-line marker also re-reads the left marker, so the other lines stay where they are.
TParaIndents ReleaseFirst(const TParaIndents &in, int markerLeft, int half, int leftMarkerLeft, int leftHalf,
                          int formatLeft);
TParaIndents ReleaseLeft(const TParaIndents &in, int markerLeft, int half, int formatLeft);
TParaIndents ReleaseRight(const TParaIndents &in, int markerLeft, int half, int formatRight);

} // namespace noteruler

// One indent marker: a small triangle that the user drags along the ruler.
class TIndentMarker : public QWidget {
    Q_OBJECT
public:
    enum Kind { FirstIndent, LeftIndent, RightIndent };
    TIndentMarker(Kind kind, QWidget *ruler);
    Kind kind() const { return m_kind; }
    int half() const { return width() / 2; }

signals:
    // Pointer x in the ruler's coordinates.
    void pressed(int x);
    void moved(int x);
    void released(int x);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    Kind m_kind;
    bool m_down = false;
};

// The ruler panel: a mark at every tab stop, the ruler line and the three markers.
class TNoteRuler : public QFrame {
    Q_OBJECT
public:
    explicit TNoteRuler(QWidget *parent = nullptr);
    TIndentMarker *FirstInd;
    TIndentMarker *LeftInd;
    TIndentMarker *RightInd;
    QFrame *RulerLine;
    // Lays the line out: as wide as the ruler minus twice its left offset.
    void layoutLine();

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
};

} // namespace kit
