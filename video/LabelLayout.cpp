/*
 * Lays out and paints a cassette label in inches: a long strip with up to three film rows, a short
 * card of wrapped lines, or both, with the card one inch below the strip. The font sizing and line
 * breaking measure text only through a TLabelMeasure. TDeviceMeasure turns a paint device's font
 * metrics into inches. DrawCassetteLabel converts every inch position to rounded device pixels and
 * uses those helpers to choose the row font size, the rows that fit and the card's lines.
 */
#include "video/LabelLayout.h"

#include "video/EditLogic.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

namespace reel {

namespace {

QString family(const QStringList &wanted, QFont::StyleHint hint)
{
    // The first wanted family that is installed wins, compared without case; with none, Qt's
    // default family for the style hint is used.
    const QStringList have = QFontDatabase::families();
    for (const QString &f : wanted)
        if (have.contains(f, Qt::CaseInsensitive))
            return f;
    QFont f;
    f.setStyleHint(hint);
    return f.defaultFamily();
}

const QString kDelimiters = QStringLiteral(",. -/\\");

bool fits(const QSizeF &s, double width, double height) { return s.width() < width && s.height() < height; }

} // namespace

QString LabelSerifFamily()
{
    static const QString f = family({QStringLiteral("Liberation Serif"), QStringLiteral("Times New Roman")}, QFont::Serif);
    return f;
}

QString LabelSansFamily()
{
    static const QString f = family({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")}, QFont::SansSerif);
    return f;
}

QFont LabelFont(bool serif, int points, bool bold)
{
    QFont f(serif ? LabelSerifFamily() : LabelSansFamily());
    f.setPointSize(points);
    f.setBold(bold);
    f.setKerning(false);
    return f;
}

QString LongRowText(const TLabelFilm &film, const TLabelOptions &o)
{
    QString t;
    if (o.Time)
        t = film.LabelPos + QLatin1Char(' ');
    t += film.Name;
    if (o.Length)
        t += QLatin1Char(' ') + film.FilmLength;
    return t;
}

// Row pitch in inches: 0.23 fits three rows in the strip and 0.35 fits two; a single film also
// gets 0.35.
double LongPitch(int films) { return films >= 3 ? 0.23 : 0.35; }

int LongRowFontSize(const QList<TLabelFilm> &films, const TLabelOptions &o, const TLabelMeasure &m)
{
    const double height = LongPitch(int(films.size())) - 0.01;
    int size = 0;
    // Each of the first three rows gets the largest size from 16 down to 5 that fits 4 inches by
    // the pitch less 0.01, and all rows share the smallest of these. Rows fitting at 12 and 9 give
    // 9. A row that fits at no size is left out, and 5 is used when no row fits.
    for (int i = 0; i < films.size() && i < 3; ++i) {
        const QString text = LongRowText(films[i], o);
        for (int pt = 16; pt >= 5; --pt)
            if (fits(m.TextSize(LabelFont(true, pt, true), text), 4.0, height)) {
                size = size == 0 ? pt : std::min(size, pt);
                break;
            }
    }
    return size == 0 ? 5 : size;
}

bool LongRowFits(const QString &text, int points, const TLabelMeasure &m)
{
    return m.TextSize(LabelFont(true, points, true), text).width() < 4.0;
}

QString ShortLabelText(const QList<TLabelFilm> &films, const TLabelOptions &o)
{
    QStringList parts;
    for (int i = 0; i < films.size(); ++i) {
        const TLabelFilm &f = films[i];
        // Two films with only Year on, the second without a year, give "1) A [1999]; 2) B". With
        // Time on, the position follows ")" with no space, and genres and people are appended with
        // no separator.
        QString t = QString::number(i + 1) + QLatin1Char(')');
        if (o.Time)
            t += f.LabelPos;
        t += QLatin1Char(' ') + f.Name;
        if (o.Length)
            t += QLatin1Char(' ') + f.FilmLength;
        if (o.Year && !f.Year.isEmpty())
            t += QStringLiteral(" [") + f.Year + QLatin1Char(']');
        if (o.Genre)
            t += f.Genres;
        if (o.People)
            t += f.People;
        parts << t;
    }
    return parts.join(QStringLiteral("; "));
}

// The first line starts at 0.85 inch, after the number box, so it gets less room than the others.
double ShortLineWidth(int line) { return line == 1 ? 2.1 : 2.8; }

QStringList ShortLabelLines(const QString &text, const TLabelMeasure &m)
{
    const QFont font = LabelFont(true, 10);
    QStringList lines;
    QString rest = text;
    // The result always has kShortLines entries, with empty ones once the text is used up; text
    // still left after the last line is not shown.
    for (int line = 1; line <= kShortLines; ++line) {
        const double width = ShortLineWidth(line);
        if (rest.isEmpty()) {
            lines << QString();
            continue;
        }
        if (fits(m.TextSize(font, rest), width, 0.19)) {
            lines << rest;
            rest.clear();
            continue;
        }
        QString candidate = rest;
        QString taken;
        while (!candidate.isEmpty()) {
            // Back to the last delimiter before the last character, the delimiter kept.
            int cut = -1;
            // The search starts before the last character, so a candidate already ending in a
            // delimiter is cut further and always shrinks. "A, B, C" tries "A, B, ", then "A, B,",
            // then "A, ", then "A,", then gives up.
            for (int i = int(candidate.size()) - 2; i >= 0; --i)
                if (kDelimiters.contains(candidate.at(i))) {
                    cut = i;
                    break;
                }
            candidate = cut < 0 ? QString() : candidate.left(cut + 1);
            if (!candidate.isEmpty() && fits(m.TextSize(font, candidate), width, 0.19)) {
                taken = candidate;
                break;
            }
        }
        // When no prefix fits, this line stays empty and the whole rest moves on to the next,
        // wider line.
        lines << taken;
        rest.remove(0, taken.size());
    }
    return lines;
}

QSizeF TDeviceMeasure::TextSize(const QFont &font, const QString &text) const
{
    // Pixels divided by the device's logical DPI give inches; the height is the font's line
    // height, the same for any text.
    const QFontMetricsF fm(font, m_device);
    const double dx = m_device->logicalDpiX(), dy = m_device->logicalDpiY();
    return {fm.horizontalAdvance(text) / dx, fm.height() / dy};
}

void DrawCassetteLabel(QPainter &p, double dpiX, double dpiY, const TLabelData &data, const TLabelOptions &o, double pageDpi)
{
    auto X = [&](double in) { return std::round(in * dpiX); };
    auto Y = [&](double in) { return std::round(in * dpiY); };
    TDeviceMeasure measure(p.device());
    const QString number = QStringLiteral("№ ") + LabelNumber(data.Number);
    // The 10-pixel frame width is scaled from the page's resolution to the device's, so at 96 dpi
    // against a 600 dpi page it is 10 * 96 / 600 = 1.6 pixels; without a page resolution it stays
    // 10.
    const QPen framePen(Qt::black, pageDpi > 0 ? 10.0 * dpiX / pageDpi : 10.0);
    const QPen thin(Qt::black, 1);
    const QColor grey(228, 228, 228);
    // Text is placed by the top left corner of its line, as the labels' inch positions mean.
    auto text = [&](double x, double y, const QString &t, const QFont &f, bool rotated = false) {
        p.save();
        p.setFont(f);
        p.setPen(Qt::black);
        p.translate(X(x), Y(y));
        if (rotated)
            p.rotate(-90);
        // A large rectangle aligned top-left makes the translated point the line's top left
        // corner; rotated text runs upward from that point.
        p.drawText(QRectF(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, t);
        p.restore();
    };
    auto frame = [&](double x1, double y1, double x2, double y2) {
        const QRectF r(QPointF(X(x1), Y(y1)), QPointF(X(x2), Y(y2)));
        // The picture is stretched over the frame and then bordered; the background brush is used
        // only when there is no picture, as it would cover it.
        if (!o.Picture.isNull())
            p.drawImage(r, o.Picture);
        p.setPen(framePen);
        p.setBrush(o.Picture.isNull() ? QBrush(o.Background) : QBrush(Qt::NoBrush));
        p.drawRoundedRect(r, X(0.15) / 2, Y(0.15) / 2);
    };
    auto box = [&](double x1, double y1, double x2, double y2) {
        p.setPen(thin);
        p.setBrush(grey);
        p.drawRect(QRectF(QPointF(X(x1), Y(y1)), QPointF(X(x2), Y(y2))));
    };

    double offset = 0;
    const int n = int(data.Films.size());
    if (o.Kind != TLabelKind::Short) {
        frame(0.1, 0.1, 5.81, 0.8);
        box(0.2, 0.13, 0.4, 0.77);
        text(0.21, 0.75, number, LabelFont(true, 10), true);
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        for (double x : {4.48, 5.4, 5.5})
            p.drawLine(QPointF(X(x), Y(0.15)), QPointF(X(x), Y(0.75)));
        p.setPen(thin);
        // With pitch 0.23 and the first row at 0.11, rows start at 0.11, 0.34 and 0.57, just under
        // the lines at 0.33 and 0.56.
        const QList<double> seps = n >= 3 ? QList<double>{0.33, 0.56} : QList<double>{0.45};
        for (double y : seps)
            p.drawLine(QPointF(X(0.5), Y(y)), QPointF(X(5.5), Y(y)));
        const double pitch = LongPitch(n);
        const int size = LongRowFontSize(data.Films, o, measure);
        for (int i = 1; i <= n && i <= 3; ++i) {
            const TLabelFilm &f = data.Films[i - 1];
            const double top = (i - 1) * pitch + 0.11;
            const QString row = LongRowText(f, o);
            double end = 0.5;
            if (LongRowFits(row, size, measure)) {
                text(0.5, top, row, LabelFont(true, size, true));
                end += measure.TextSize(LabelFont(true, size, true), row).width();
            }
            if (o.Year && end < 5.5 && !f.Year.isEmpty())
                text(5.41, i * pitch + (n >= 3 ? 0.08 : 0), f.Year, LabelFont(false, 6, true), true);
            if (o.Genre && !f.Genres.isEmpty()) {
                // Three or more films leave room for two genres a row, fewer films for three. Two
                // genres in a 0.23 row, at equal resolutions, start at top and at top + 0.11.
                const QStringList genres = f.Genres.split(QLatin1Char(',')).mid(0, n >= 3 ? 2 : 3);
                // The row's height, counted in horizontal pixels as the label always was.
                const double height = (pitch - 0.01) * dpiX / dpiY;
                for (int k = 0; k < genres.size(); ++k)
                    text(4.5, top + k * height / genres.size(), genres[k], LabelFont(false, 6));
            }
        }
        if (n > 3) {
            p.setPen(thin);
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(QPointF(X(5.52), Y(0.13)), QPointF(X(5.72), Y(0.77))));
            text(5.55, 0.75, data.More, LabelFont(false, 8), true);
        }
        // With both kinds, the card is drawn one inch lower, below the strip.
        offset = o.Kind == TLabelKind::Both ? 1.0 : 0.0;
    }
    if (o.Kind != TLabelKind::Long) {
        frame(0.1, 0.1 + offset, 3.13, 1.9 + offset);
        box(0.2, 0.1 + offset, 0.8, 0.3 + offset);
        text(0.205, 0.13 + offset, number, LabelFont(true, 10));
        p.setPen(thin);
        for (int k = 0; k < 8; ++k)
            p.drawLine(QPointF(X(0.2), Y(0.3 + 0.2 * k + offset)), QPointF(X(3.0), Y(0.3 + 0.2 * k + offset)));
        const QStringList lines = ShortLabelLines(ShortLabelText(data.Films, o), measure);
        for (int k = 0; k < lines.size(); ++k)
            if (!lines[k].isEmpty())
                text(k == 0 ? 0.85 : 0.2, 0.13 + k * 0.2 + offset, lines[k], LabelFont(true, 10));
    }
}

} // namespace reel
