/*
 * Turns a loaded report template into prepared pages of placed items measured in millimetres, and
 * paints those pages. TReport holds the template, named row sources, detail factories, pictures
 * and hidden page names, and each setter clears m_prepared so the layout is redone. PrepareReport
 * runs a ReportLayout, which walks the bands of each visible template page and starts a new page
 * when a band would reach the footer. It fills bracketed references in texts and fills in the
 * total page count last. PaintPage draws one prepared page at any resolution.
 */
#include "platform/report/Report.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QTime>

#include <cmath>

namespace platform::report {

namespace {

// Stands for the total page count until every page is laid out.
const QChar kTotalPages(0xE000);

// 72 points per inch over 25.4 mm per inch, about 2.835 points per millimetre.
constexpr double kPtPerMm = 72.0 / 25.4;

QString valueTextOf(const QVariant &v);

// Data never carries the page-count mark.
QString valueText(const QVariant &v)
{
    // Removing the mark keeps a data value that contains it from being turned into the page count.
    QString s = valueTextOf(v);
    s.remove(kTotalPages);
    return s;
}

QString valueTextOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::QDate: return QLocale().toString(v.toDate(), QLocale::ShortFormat);
    case QMetaType::QDateTime: return QLocale().toString(v.toDateTime(), QLocale::ShortFormat);
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Double:
    // Uses 15 significant digits, so 0.1 prints as "0.1" and 1e20 as "1e+20".
    case QMetaType::Float: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default: return v.toString();
    }
}

QString unquote(QString s)
{
    s = s.trimmed();
    // Only a matching pair is stripped. "'a\"" stays as it is, and a lone quote is kept because
    // the size must be at least 2.
    if (s.size() >= 2 && ((s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"')))
                          || (s.startsWith(QLatin1Char('\'')) && s.endsWith(QLatin1Char('\'')))))
        s = s.mid(1, s.size() - 2);
    return s;
}

} // namespace

// Walks the bands of the visible template pages and places their objects on pages.
class ReportLayout {
public:
    explicit ReportLayout(TReport &r) : m_r(r) {}

    // Page names are compared in lower case, the form SetPageVisible stores. The page-count mark
    // is replaced only after every page exists, so with 3 pages each "[TotalPages]" in a text item
    // becomes "3".
    void run()
    {
        for (const TemplatePage &tp : m_r.m_template.pages) {
            if (m_r.m_hiddenPages.contains(tp.name.toLower()))
                continue;
            layoutPage(tp);
        }
        const int total = int(m_r.m_pages.size());
        for (PreparedPage &p : m_r.m_pages)
            for (PlacedItem &it : p.items)
                if (it.kind == TemplateObject::Text && it.text.contains(kTotalPages))
                    it.text.replace(kTotalPages, QString::number(total));
    }

private:
    // Holds the band being placed, its rows, the master's rows and dataset name for a detail band,
    // and the 1-based line number.
    struct Context {
        explicit Context(const TemplateBand *b, const TRowSource *r = nullptr, const TRowSource *m = nullptr,
                         const QString &mName = QString(), int l = 0)
            : band(b), rows(r), master(m), masterName(mName), line(l) {}
        const TemplateBand *band;
        const TRowSource *rows;
        const TRowSource *master;
        QString masterName;
        int line;
    };

    void layoutPage(const TemplatePage &tp)
    {
        m_tp = &tp;
        const QSizeF full = tp.pageSize.size(QPageSize::Millimeter);
        // In landscape the size is transposed, so 210 x 297 mm becomes 297 x 210 mm.
        m_size = tp.orientation == QPageLayout::Landscape ? full.transposed() : full;
        m_header = m_footer = m_title = m_summary = nullptr;
        // If a band type appears more than once, the last band of that type is used.
        for (const TemplateBand &b : tp.bands) {
            switch (b.type) {
            case BandType::Title: m_title = &b; break;
            case BandType::PageHeader: m_header = &b; break;
            case BandType::PageFooter: m_footer = &b; break;
            case BandType::Summary: m_summary = &b; break;
            default: break;
            }
        }
        newPage(true);
        for (int i = 0; i < tp.bands.size(); ++i) {
            const TemplateBand &b = tp.bands.at(i);
            if (b.type != BandType::MasterData)
                continue;
            QList<const TemplateBand *> details;
            // A master band's details are the DetailData bands after it, up to the next MasterData
            // band.
            for (int j = i + 1; j < tp.bands.size() && tp.bands.at(j).type != BandType::MasterData; ++j)
                if (tp.bands.at(j).type == BandType::DetailData)
                    details << &tp.bands.at(j);
            runMaster(b, details);
        }
        // The summary comes after all master bands and can itself start a new page.
        if (m_summary)
            place(*m_summary, Context(m_summary));
        finishPage();
    }

    void runMaster(const TemplateBand &b, const QList<const TemplateBand *> &details)
    {
        // A master band whose dataset has no registered source is skipped entirely.
        TRowSource *rows = m_r.m_sources.value(b.dataset.toLower());
        if (!rows)
            return;
        int line = 0;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            Context c(&b, rows, nullptr, QString(), ++line);
            place(b, c);
            count(b);
            for (const TemplateBand *d : details) {
                auto it = m_r.m_details.find(d->dataset.toLower());
                if (it == m_r.m_details.end() || !*it)
                    continue;
                // The factory is called while the master is on the current row. A missing factory
                // or a null result skips that detail.
                std::unique_ptr<TRowSource> sub = (*it)(*rows);
                if (!sub)
                    continue;
                int dline = 0;
                for (sub->First(); !sub->Eof(); sub->Next()) {
                    Context dc(d, sub.get(), rows, b.dataset, ++dline);
                    place(*d, dc);
                    count(*d);
                }
            }
        }
    }

    // m_counts is never reset, so COUNT(name) gives a running total over the whole report. Unnamed
    // bands are not counted.
    void count(const TemplateBand &b)
    {
        if (!b.name.isEmpty())
            ++m_counts[b.name.toLower()];
    }

    double top() const { return m_tp->margins.top(); }
    double bottomLimit() const
    {
        // The footer's height is always kept free, even on pages where the footer band is placed
        // later.
        return m_size.height() - m_tp->margins.bottom() - (m_footer ? m_footer->height : 0);
    }

    void newPage(bool first)
    {
        // Appending can move the list's elements, so m_page is taken again at once. m_contentTop
        // marks where body bands start on this page.
        m_r.m_pages.append(PreparedPage{m_size, {}});
        m_page = &m_r.m_pages.last();
        m_y = top();
        if (first && m_title)
            emitBand(*m_title, Context(m_title), bandHeight(*m_title, Context(m_title)));
        if (m_header)
            emitBand(*m_header, Context(m_header), bandHeight(*m_header, Context(m_header)));
        m_contentTop = m_y;
    }

    void finishPage()
    {
        if (m_footer) {
            // The footer sits at the bottom margin, wherever the body ended.
            m_y = m_size.height() - m_tp->margins.bottom() - m_footer->height;
            emitBand(*m_footer, Context(m_footer), m_footer->height);
        }
    }

    void place(const TemplateBand &b, const Context &c)
    {
        const double h = bandHeight(b, c);
        // A new page starts only if the band crosses the limit and the page already holds body
        // bands. A band taller than the whole area is placed on an empty page and runs over it, so
        // the layout never loops forever.
        if (m_y + h > bottomLimit() + 1e-6 && m_y > m_contentTop + 1e-6) {
            finishPage();
            newPage(false);
        }
        emitBand(b, c, h);
    }

    QFont fontOf(const TemplateObject &o) const
    {
        QFont f(o.fontFamily);
        f.setPointSizeF(o.fontSize);
        f.setBold(o.bold);
        f.setItalic(o.italic);
        f.setUnderline(o.underline);
        return f;
    }

    // The height each wrapped text of a stretching band needs for its text (0 for the others).
    QList<double> wrappedNeeds(const TemplateBand &b, const Context &c)
    {
        QList<double> need(b.objects.size(), 0.0);
        if (!b.stretch)
            return need;
        for (qsizetype i = 0; i < b.objects.size(); ++i) {
            const TemplateObject &o = b.objects[i];
            if (o.kind != TemplateObject::Text || !o.wrap)
                continue;
            const QString text = resolve(o.text, c);
            QImage probe(1, 1, QImage::Format_RGB32);
            // 72 dots per inch makes one pixel one point, so widths and heights below are in
            // points.
            probe.setDotsPerMeterX(qRound(72 / 0.0254));
            probe.setDotsPerMeterY(qRound(72 / 0.0254));
            const QFontMetricsF fm(fontOf(o), &probe);
            const QRectF r = fm.boundingRect(QRectF(0, 0, o.rect.width() * kPtPerMm, 1e6),
                                             Qt::TextWordWrap | int(o.align & Qt::AlignHorizontal_Mask), text);
            // The height goes back to millimetres, plus a 0.5 mm margin. For example, 28.35 pt
            // becomes 10.5 mm.
            need[i] = r.height() / kPtPerMm + 0.5;
        }
        return need;
    }

    // How far each object moves down: whatever starts below a wrapped text that grows moves by
    // that growth, so a long text does not run over the lines under it and rows stay in line.
    static QList<double> shiftsOf(const TemplateBand &b, const QList<double> &need)
    {
        QList<double> shift(b.objects.size(), 0.0);
        for (qsizetype i = 0; i < b.objects.size(); ++i) {
            const QRectF w = b.objects[i].rect;
            const double grown = need[i] - w.height();
            if (grown <= 0)
                continue;
            for (qsizetype j = 0; j < b.objects.size(); ++j) {
                const QRectF o = b.objects[j].rect.normalized();
                if (j != i && o.top() >= w.bottom() - 1e-6)
                    shift[j] = std::max(shift[j], grown);
            }
        }
        return shift;
    }

    // Example: a 10 mm band with a text at top 2, 5 mm high, needing 12 mm gives max(10, 2+12) =
    // 14. An object below it at 8-10 mm moves 7, which gives max(14, 10+7, 10+7) = 17 mm.
    double bandHeight(const TemplateBand &b, const Context &c)
    {
        double h = b.height;
        if (!b.stretch)
            return h;
        const QList<double> need = wrappedNeeds(b, c);
        const QList<double> shift = shiftsOf(b, need);
        for (qsizetype i = 0; i < b.objects.size(); ++i) {
            const QRectF o = b.objects[i].rect.normalized();
            if (need[i] > 0)
                h = std::max(h, o.top() + shift[i] + need[i]);
            if (shift[i] > 0) // what was below it in the band stays below it
                h = std::max({h, o.bottom() + shift[i], b.height + shift[i]});
        }
        return h;
    }

    void emitBand(const TemplateBand &b, const Context &c, double height)
    {
        const QPointF origin(m_tp->margins.left(), m_y);
        // The shifts are worked out again from the same context, so they match the ones bandHeight
        // used for this band.
        const QList<double> shift = shiftsOf(b, wrappedNeeds(b, c));
        for (qsizetype i = 0; i < b.objects.size(); ++i) {
            const TemplateObject &o = b.objects[i];
            PlacedItem it;
            it.kind = o.kind;
            it.rect = o.rect.translated(origin + QPointF(0, shift[i]));
            it.color = o.color;
            it.lineWidth = o.lineWidth;
            it.fill = o.fill;
            switch (o.kind) {
            case TemplateObject::Text:
                it.text = resolve(o.text, c);
                it.font = fontOf(o);
                it.align = o.align;
                it.wrap = o.wrap;
                it.frame = o.frame;
                if (b.stretch && o.wrap)
                    it.rect.setHeight(std::max(o.rect.height(), height - o.rect.top() - shift[i]));
                break;
            case TemplateObject::Picture:
                it.image = picture(o, c);
                it.keepAspect = o.keepAspect;
                break;
            default:
                break;
            }
            m_page->items.append(it);
        }
        m_y += height;
    }

    // Lookup order: an image set by SetPicture under the object's name, then the bytes of the
    // object's field in the current rows, then a file relative to the template's folder.
    QImage picture(const TemplateObject &o, const Context &c)
    {
        if (!o.name.isEmpty()) {
            auto it = m_r.m_pictures.find(o.name.toLower());
            if (it != m_r.m_pictures.end())
                return *it;
        }
        if (!o.field.isEmpty() && c.rows) {
            const QVariant v = c.rows->Value(o.field);
            if (v.isValid() && !v.isNull())
                return QImage::fromData(v.toByteArray());
            // A field that is present but null gives no image and does not fall back to the file.
            return {};
        }
        if (o.file.isEmpty())
            return {};
        const QString path = QDir(QFileInfo(m_r.m_template.fileName).absolutePath()).filePath(o.file);
        auto cached = m_files.find(path);
        if (cached != m_files.end())
            return *cached;
        QImage img(path);
        if (img.isNull())
            m_r.m_warnings << m_r.texts.pictureMissing.arg(QDir::toNativeSeparators(path));
        // Failed loads are cached too, so each missing path is warned about only once.
        m_files.insert(path, img);
        return img;
    }

    // "[[" gives a literal "[". An unclosed "[" is copied with the rest of the text as it is. Only
    // double quotes protect a "]" inside a reference, as in [COUNT(Rows)] or [Orders."Total]"].
    QString resolve(const QString &text, const Context &c)
    {
        QString out;
        out.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar ch = text.at(i);
            if (ch != QLatin1Char('[')) {
                out += ch;
                continue;
            }
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('[')) {
                out += ch;
                ++i;
                continue;
            }
            // The matching bracket, allowing brackets inside quotes.
            qsizetype j = i + 1;
            QChar quote;
            for (; j < text.size(); ++j) {
                const QChar d = text.at(j);
                if (!quote.isNull()) {
                    if (d == quote)
                        quote = QChar();
                } else if (d == QLatin1Char('"')) {
                    quote = d;
                } else if (d == QLatin1Char(']')) {
                    break;
                }
            }
            if (j >= text.size()) {
                out += text.mid(i);
                break;
            }
            out += reference(text.mid(i + 1, j - i - 1).trimmed(), c);
            i = j;
        }
        return out;
    }

    QString reference(const QString &name, const Context &c)
    {
        // Pages are appended as they are laid out, so the count is this page's number. The special
        // names are case-sensitive, but COUNT is not.
        if (name == QLatin1String("PAGE#") || name == QLatin1String("PAGE"))
            return QString::number(m_r.m_pages.size());
        if (name == QLatin1String("TotalPages") || name == QLatin1String("TotalPages#"))
            return QString(kTotalPages);
        if (name == QLatin1String("DATE"))
            return QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
        if (name == QLatin1String("TIME"))
            return QTime::currentTime().toString(QStringLiteral("HH:mm"));
        if (name == QLatin1String("LINE#"))
            return QString::number(c.line);
        if (name.startsWith(QLatin1String("COUNT("), Qt::CaseInsensitive) && name.endsWith(QLatin1Char(')'))) {
            // Only the first argument counts, so COUNT(Rows, 1) reads the count for "rows".
            const QString band = name.mid(6, name.size() - 7).section(QLatin1Char(','), 0, 0).trimmed();
            return QString::number(m_counts.value(band.toLower()));
        }
        // dataset.Field, or longer paths whose last two parts are those.
        if (name.contains(QLatin1Char('.')) && !name.contains(QLatin1Char(' '))) {
            const QStringList parts = name.split(QLatin1Char('.'));
            const QString field = unquote(parts.last());
            const QString ds = unquote(parts.at(parts.size() - 2)).toLower();
            const TRowSource *rows = nullptr;
            // The band's own dataset is tried first, then the detail's master, then any registered
            // source at its current row.
            if (c.band && c.band->dataset.toLower() == ds)
                rows = c.rows;
            else if (c.master && c.masterName.toLower() == ds)
                rows = c.master;
            else
                rows = m_r.m_sources.value(ds);
            if (rows && rows->HasField(field))
                return valueText(rows->Value(field));
        }
        if (m_r.OnGetValue) {
            const QVariant v = m_r.OnGetValue(name);
            // An invalid result means the handler gave no value, and the lookup goes on.
            if (v.isValid())
                return valueText(v);
        }
        // A bare name is looked up in the band's rows and then in the master's rows. If neither
        // has it, the result is empty text.
        const QString field = unquote(name);
        if (c.rows && c.rows->HasField(field))
            return valueText(c.rows->Value(field));
        if (c.master && c.master->HasField(field))
            return valueText(c.master->Value(field));
        return {};
    }

    TReport &m_r;
    const TemplatePage *m_tp = nullptr;
    QSizeF m_size;
    const TemplateBand *m_title = nullptr, *m_header = nullptr, *m_footer = nullptr, *m_summary = nullptr;
    PreparedPage *m_page = nullptr;
    double m_y = 0;
    double m_contentTop = 0;
    QHash<QString, int> m_counts;
    QHash<QString, QImage> m_files;
};

TReport::TReport() = default;
TReport::~TReport() = default;

void TReport::SetTexts(const std::function<QString(const QString &id)> &message)
{
    // A text is replaced only when the callback returns something other than empty text or the id
    // itself. Otherwise the default stays.
    if (!message)
        return;
    auto set = [&](QString &field, const char *id) {
        const QString key = QLatin1String(id);
        const QString text = message(key);
        if (!text.isEmpty() && text != key)
            field = text;
    };
    set(texts.templateMissing, "RepNoTemplate");
    set(texts.templateInvalid, "RepBadTemplate");
    set(texts.pictureMissing, "RepNoPicture");
    set(texts.noPages, "RepNoPages");
    set(texts.saveTitle, "RepSaveTitle");
    set(texts.saveAction, "RepSaveAs");
    set(texts.saveFailed, "RepSaveFailed");
}

bool TReport::LoadFromFile(const QString &path)
{
    // State is cleared before opening, so a failed load leaves no earlier template behind. The
    // isFile check refuses directories.
    m_loaded = m_prepared = false;
    m_template = ReportTemplate{};
    m_pages.clear();
    m_pictures.clear();
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
        m_error = texts.templateMissing.arg(QDir::toNativeSeparators(path));
        return false;
    }
    return LoadFromData(f.readAll(), QFileInfo(path).absoluteFilePath());
}

bool TReport::LoadFromData(const QByteArray &xml, const QString &fileName)
{
    m_loaded = m_prepared = false;
    m_pages.clear();
    m_pictures.clear();
    m_template = ReportTemplate{};
    QString why;
    if (!parseTemplate(xml, m_template, why)) {
        // A template that fails to parse is reset to empty so that no half-parsed template stays.
        // The absolute fileName is what picture files are resolved against.
        m_template = ReportTemplate{};
        m_error = texts.templateInvalid.arg(QDir::toNativeSeparators(fileName), why);
        return false;
    }
    m_template.fileName = fileName;
    m_loaded = true;
    m_error.clear();
    return true;
}

void TReport::SetDataSet(const QString &name, TRowSource *rows)
{
    // Only the pointer is stored; the report does not own the source. The same name in another
    // case replaces the earlier source.
    m_sources.insert(name.toLower(), rows);
    m_prepared = false;
}

void TReport::SetDetailSource(const QString &name, DetailFactory factory)
{
    m_details.insert(name.toLower(), std::move(factory));
    m_prepared = false;
}

bool TReport::HasObject(const QString &name) const
{
    // findObject is non-const, so the const_cast is needed to call it.
    return const_cast<ReportTemplate &>(m_template).findObject(name) != nullptr;
}

bool TReport::SetPicture(const QString &name, const QImage &image)
{
    // Only objects in the loaded template accept a picture. The key is lower-cased to match the
    // lookup in picture().
    if (!HasObject(name))
        return false;
    m_pictures.insert(name.toLower(), image);
    m_prepared = false;
    return true;
}

bool TReport::SetPictureFile(const QString &name, const QString &path)
{
    QImage img(path);
    if (img.isNull()) {
        m_error = texts.pictureMissing.arg(QDir::toNativeSeparators(path));
        return false;
    }
    return SetPicture(name, img);
}

QStringList TReport::PageNames() const
{
    QStringList names;
    for (const TemplatePage &p : m_template.pages)
        names << p.name;
    return names;
}

void TReport::SetPageVisible(const QString &name, bool visible)
{
    // Removing first keeps repeated hides from storing duplicates, so one show is enough to undo
    // them.
    m_hiddenPages.removeAll(name.toLower());
    if (!visible)
        m_hiddenPages << name.toLower();
    m_prepared = false;
}

bool TReport::PrepareReport()
{
    // Pages and warnings are cleared even when preparing fails. If a failed load already set
    // m_error, that message is kept.
    m_pages.clear();
    m_warnings.clear();
    m_prepared = false;
    if (!m_loaded) {
        if (m_error.isEmpty())
            m_error = texts.templateMissing.arg(QString());
        return false;
    }
    ReportLayout(*this).run();
    // With every page hidden, nothing is laid out and this is reported as an error.
    if (m_pages.isEmpty()) {
        m_error = texts.noPages;
        return false;
    }
    m_prepared = true;
    return true;
}

bool TReport::ensurePrepared()
{
    return m_prepared || PrepareReport();
}

void TReport::PaintPage(QPainter &p, int page, double dotsPerMm) const
{
    // A page number out of range draws nothing.
    if (page < 0 || page >= m_pages.size())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Work in tenths of a point so that font sizes keep their fractions.
    const double unitsPerMm = kPtPerMm * 10;
    // One unit is a tenth of a point. At 10 dots per mm the scale is 10 / 28.35.
    p.scale(dotsPerMm / unitsPerMm, dotsPerMm / unitsPerMm);
    auto r = [&](const QRectF &mm) {
        return QRectF(mm.left() * unitsPerMm, mm.top() * unitsPerMm, mm.width() * unitsPerMm, mm.height() * unitsPerMm);
    };
    for (const PlacedItem &it : m_pages.at(page).items) {
        switch (it.kind) {
        case TemplateObject::Text: {
            QFont f = it.font;
            // The pixel size is ten times the point size, so 10.5 pt becomes 105 units, with at
            // least 1.
            f.setPixelSize(std::max(1, qRound(it.font.pointSizeF() * 10)));
            p.setFont(f);
            p.setPen(it.color);
            const QRectF box = r(it.rect);
            if (it.frame) {
                p.save();
                p.setPen(QPen(it.color, it.lineWidth * unitsPerMm));
                p.drawRect(box);
                p.restore();
            }
            p.drawText(box, int(it.align) | (it.wrap ? Qt::TextWordWrap : Qt::TextSingleLine), it.text);
            break;
        }
        case TemplateObject::Picture: {
            if (it.image.isNull())
                break;
            QRectF box = r(it.rect);
            if (it.keepAspect) {
                // The image is fitted inside the box, anchored at its top-left corner.
                const QSizeF s = QSizeF(it.image.size()).scaled(box.size(), Qt::KeepAspectRatio);
                box = QRectF(box.topLeft(), s);
            }
            p.drawImage(box, it.image);
            break;
        }
        case TemplateObject::Line:
            p.setPen(QPen(it.color, std::max(0.1, it.lineWidth * unitsPerMm)));
            // A line runs from the rect's top-left to its bottom-right, so a rect with zero height
            // draws a horizontal line.
            p.drawLine(QPointF(it.rect.left() * unitsPerMm, it.rect.top() * unitsPerMm),
                       QPointF(it.rect.right() * unitsPerMm, it.rect.bottom() * unitsPerMm));
            break;
        case TemplateObject::Frame:
            // With no positive line width only the fill is drawn. The brush is reset so later
            // shapes are not filled.
            p.setPen(it.lineWidth > 0 ? QPen(it.color, it.lineWidth * unitsPerMm) : QPen(Qt::NoPen));
            p.setBrush(it.fill.isValid() ? QBrush(it.fill) : QBrush(Qt::NoBrush));
            p.drawRect(r(it.rect));
            p.setBrush(Qt::NoBrush);
            break;
        }
    }
    p.restore();
}

} // namespace platform::report
