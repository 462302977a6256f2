#pragma once
// Cassette labels: the long one for the spine (up to three films with marks, lengths, years and
// genres) and the short one for the face (number and all films as running text). All geometry
// is in inches; text is measured through TLabelMeasure so the fitting rules work without a
// screen.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;

namespace reel {

struct TLabelFilm {
    QString LabelPos, Name, FilmLength, Year;
    QString Genres; // joined by ","
    QString People; // each ", " [short specialty " - "] name
};

struct TLabelData {
    QString Number; // as stored
    QList<TLabelFilm> Films;
    QString More; // the text of the "more" box
};

enum class TLabelKind { Long, Short, Both };

struct TLabelOptions {
    TLabelKind Kind = TLabelKind::Long;
    bool Time = false, Length = false, Genre = true, Year = true, People = false;
    QColor Background = Qt::white;
    QImage Picture; // drawn instead of the colour when not null
};

// Text size in inches.
class TLabelMeasure {
public:
    virtual ~TLabelMeasure() = default;
    virtual QSizeF TextSize(const QFont &font, const QString &text) const = 0;
};

// The label fonts: the serif and the sans family of the labels, or the system's fallback.
QString LabelSerifFamily();
QString LabelSansFamily();
QFont LabelFont(bool serif, int points, bool bold = false);

// Long label.
QString LongRowText(const TLabelFilm &film, const TLabelOptions &o);
double LongPitch(int films); // 0.35 with one or two films, 0.23 with more
// The point size of the rows: for each of the first three films the first of 16 .. 5 at which
// its row is under 4 inches wide and under (pitch - 0.01) inch high; the smallest of those.
// Rows that fit at no size do not count; when none fits the size is 5.
int LongRowFontSize(const QList<TLabelFilm> &films, const TLabelOptions &o, const TLabelMeasure &m);
// Whether a row's text is drawn at that size (else the row stays empty).
bool LongRowFits(const QString &text, int points, const TLabelMeasure &m);

// Short label.
QString ShortLabelText(const QList<TLabelFilm> &films, const TLabelOptions &o);
inline constexpr int kShortLines = 9;
double ShortLineWidth(int line); // line 1: 2.1 inches, lines 2..9: 2.8
// The nine lines of the running text (empty ones included); text left after line 9 is dropped.
QStringList ShortLabelLines(const QString &text, const TLabelMeasure &m);

// Draws the chosen labels onto a painter whose device has dpiX × dpiY pixels per inch. The
// frame's pen is 10 pixels of the page: pageDpi is the resolution of the page the labels are
// printed on (0: this device's own), so a preview shows the frame as the printer draws it.
void DrawCassetteLabel(QPainter &p, double dpiX, double dpiY, const TLabelData &data, const TLabelOptions &o,
                       double pageDpi = 0);

// The measuring of a paint device (text measured at the device's resolution).
class TDeviceMeasure : public TLabelMeasure {
public:
    explicit TDeviceMeasure(QPaintDevice *device) : m_device(device) {}
    QSizeF TextSize(const QFont &font, const QString &text) const override;

private:
    QPaintDevice *m_device;
};

} // namespace reel
