/*
 * Reads the report template XML with a stream reader into pages, bands and objects. It tracks the
 * page and band currently open, so each band lands in its page and each object in its band.
 * Attributes are read leniently: missing, malformed or out-of-range values fall back to defaults
 * or are clamped. Structural problems stop the parse with a message carrying the XML line: an
 * element before <report>, a band outside a page, an object outside a band, an unknown element or
 * band type, or a data band with no dataset. findObject searches the parsed result by object name.
 */
#include "platform/report/ReportTemplate.h"

#include <QXmlStreamReader>

namespace platform::report {

namespace {

// Only "1", "true" or "yes", in any case, count as true; an absent or other value is false.
bool toBool(const QStringView v) { return v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0 || v.compare(u"yes", Qt::CaseInsensitive) == 0; }

// An absent or empty attribute gives the default, and so does text that is not a finite number:
// width="abc" reads as 20.
double num(const QXmlStreamAttributes &a, const char *name, double def)
{
    const QStringView v = a.value(QLatin1String(name));
    if (v.isEmpty())
        return def;
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Sizes beyond a few metres are typing errors; they would only make empty pages.
    return ok && std::isfinite(d) ? std::clamp(d, -5000.0, 5000.0) : def;
}

QPageSize pageSizeOf(const QString &v)
{
    // Names match in any case, so "a4" and "A4" both give A4.
    static const struct { const char *name; QPageSize::PageSizeId id; } sizes[] = {
        {"A3", QPageSize::A3}, {"A4", QPageSize::A4}, {"A5", QPageSize::A5}, {"A6", QPageSize::A6},
        {"Letter", QPageSize::Letter}, {"Legal", QPageSize::Legal}, {"B5", QPageSize::B5}};
    for (const auto &s : sizes)
        if (v.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0)
            return QPageSize(s.id);
    // "210x297": width x height in millimetres
    const QStringList wh = v.split(QLatin1Char('x'), Qt::SkipEmptyParts);
    // Only a lowercase x splits: "210x297" gives a 210 by 297 mm page. "210X297", or "5x5" (below
    // 10 mm), falls back to A4, as does an empty or unknown value.
    if (wh.size() == 2) {
        bool ok1 = false, ok2 = false;
        const double w = wh[0].toDouble(&ok1), h = wh[1].toDouble(&ok2);
        if (ok1 && ok2 && w >= 10 && h >= 10 && w <= 2000 && h <= 2000)
            return QPageSize(QSizeF(w, h), QPageSize::Millimeter);
    }
    return QPageSize(QPageSize::A4);
}

// For an unknown name it leaves t untouched and returns false, which the caller turns into a parse
// error.
bool bandTypeOf(QStringView v, BandType &t)
{
    static const struct { const char *name; BandType type; } types[] = {
        {"title", BandType::Title}, {"pageheader", BandType::PageHeader},
        {"masterdata", BandType::MasterData}, {"detaildata", BandType::DetailData},
        {"pagefooter", BandType::PageFooter}, {"summary", BandType::Summary}};
    for (const auto &x : types)
        if (v.compare(QLatin1String(x.name), Qt::CaseInsensitive) == 0) {
            t = x.type;
            return true;
        }
    return false;
}

void readCommon(const QXmlStreamAttributes &a, TemplateObject &o)
{
    o.name = a.value(QLatin1String("name")).toString();
    // Negative widths and heights become zero; absent ones give 20 by 5 mm.
    o.rect = QRectF(num(a, "x", 0), num(a, "y", 0), std::max(0.0, num(a, "width", 20)), std::max(0.0, num(a, "height", 5)));
    const QString color = a.value(QLatin1String("color")).toString();
    // An invalid or absent colour leaves the object's default black.
    if (!color.isEmpty() && QColor::isValidColorName(color))
        o.color = QColor::fromString(color);
    o.lineWidth = std::max(0.0, num(a, "linewidth", 0.2));
}

} // namespace

// Returns the first match in page, band and object order, ignoring case, so a name used twice only
// ever reaches its first object.
TemplateObject *ReportTemplate::findObject(const QString &name)
{
    for (TemplatePage &p : pages)
        for (TemplateBand &b : p.bands)
            for (TemplateObject &o : b.objects)
                if (o.name.compare(name, Qt::CaseInsensitive) == 0)
                    return &o;
    return nullptr;
}

bool parseTemplate(const QByteArray &xml, ReportTemplate &out, QString &error)
{
    // Pages are cleared first so that a reused template does not keep earlier pages.
    out.pages.clear();
    QXmlStreamReader r(xml);
    TemplatePage *page = nullptr;
    TemplateBand *band = nullptr;
    bool sawReport = false;
    auto fail = [&](const QString &what) {
        error = QStringLiteral("line %1: %2").arg(r.lineNumber()).arg(what);
        return false;
    };
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QStringView n = r.name();
            const QXmlStreamAttributes a = r.attributes();
            if (n == u"report") {
                sawReport = true;
            } else if (!sawReport) {
                return fail(QStringLiteral("the file is not a report template"));
            } else if (n == u"page") {
                out.pages.append(TemplatePage{});
                // page and band point into the lists. Each is reassigned straight after the append
                // that could move it, and appending bands or objects later does not move the page
                // or band they belong to.
                page = &out.pages.last();
                band = nullptr;
                page->name = a.value(QLatin1String("name")).toString();
                if (page->name.isEmpty())
                    page->name = QStringLiteral("Page%1").arg(out.pages.size());
                page->pageSize = pageSizeOf(a.value(QLatin1String("size")).toString());
                if (a.value(QLatin1String("orientation")).compare(u"landscape", Qt::CaseInsensitive) == 0)
                    page->orientation = QPageLayout::Landscape;
                // Margins apply only with exactly four values. Each is clamped to 0..100 mm, and a
                // value that is not a number reads as 0.
                const QStringList m = a.value(QLatin1String("margins")).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
                if (m.size() == 4)
                    page->margins = QMarginsF(std::clamp(m[0].toDouble(), 0.0, 100.0), std::clamp(m[1].toDouble(), 0.0, 100.0),
                                              std::clamp(m[2].toDouble(), 0.0, 100.0), std::clamp(m[3].toDouble(), 0.0, 100.0));
            } else if (n == u"band") {
                if (!page)
                    return fail(QStringLiteral("a band outside a page"));
                TemplateBand b;
                // The type attribute is required: an absent or unknown type fails.
                if (!bandTypeOf(a.value(QLatin1String("type")), b.type))
                    return fail(QStringLiteral("unknown band type \"%1\"").arg(a.value(QLatin1String("type"))));
                b.name = a.value(QLatin1String("name")).toString();
                b.dataset = a.value(QLatin1String("dataset")).toString();
                b.height = std::max(0.0, num(a, "height", 5));
                b.stretch = toBool(a.value(QLatin1String("stretch")));
                // Data bands need a dataset to take rows from; the other band types ignore it.
                if ((b.type == BandType::MasterData || b.type == BandType::DetailData) && b.dataset.isEmpty())
                    return fail(QStringLiteral("a data band without a dataset"));
                page->bands.append(b);
                band = &page->bands.last();
            } else if (n == u"text" || n == u"picture" || n == u"line" || n == u"frame") {
                if (!band)
                    return fail(QStringLiteral("an object outside a band"));
                TemplateObject o;
                readCommon(a, o);
                if (n == u"text") {
                    o.kind = TemplateObject::Text;
                    // Without a font attribute the object keeps its default family.
                    if (a.hasAttribute(QLatin1String("font")))
                        o.fontFamily = a.value(QLatin1String("font")).toString();
                    // An absent font size gives 10 points, and any value is held between 1 and
                    // 500.
                    o.fontSize = std::clamp(num(a, "size", 10), 1.0, 500.0);
                    o.bold = toBool(a.value(QLatin1String("bold")));
                    o.italic = toBool(a.value(QLatin1String("italic")));
                    o.underline = toBool(a.value(QLatin1String("underline")));
                    o.wrap = toBool(a.value(QLatin1String("wrap")));
                    o.frame = toBool(a.value(QLatin1String("frame")));
                    Qt::Alignment h = Qt::AlignLeft, v = Qt::AlignTop;
                    const QStringView al = a.value(QLatin1String("align"));
                    // Alignment words match exactly in lower case; anything else keeps left and
                    // top.
                    if (al == u"center" || al == u"centre") h = Qt::AlignHCenter;
                    else if (al == u"right") h = Qt::AlignRight;
                    const QStringView va = a.value(QLatin1String("valign"));
                    if (va == u"middle" || va == u"center") v = Qt::AlignVCenter;
                    else if (va == u"bottom") v = Qt::AlignBottom;
                    o.align = h | v;
                    // Reading the element text consumes the closing </text>, so the loop never
                    // sees that end element; text inside child elements is included.
                    o.text = r.readElementText(QXmlStreamReader::IncludeChildElements);
                } else if (n == u"picture") {
                    o.kind = TemplateObject::Picture;
                    o.file = a.value(QLatin1String("file")).toString();
                    o.field = a.value(QLatin1String("field")).toString();
                    // The aspect ratio is kept unless the attribute is present and not true.
                    o.keepAspect = !a.hasAttribute(QLatin1String("keepaspect")) || toBool(a.value(QLatin1String("keepaspect")));
                } else if (n == u"line") {
                    o.kind = TemplateObject::Line;
                    // A line replaces the common rectangle with its two end points. These stay as
                    // given and may make a negative width or height.
                    o.rect = QRectF(QPointF(num(a, "x1", 0), num(a, "y1", 0)), QPointF(num(a, "x2", 0), num(a, "y2", 0)));
                } else {
                    o.kind = TemplateObject::Frame;
                    const QString fill = a.value(QLatin1String("fill")).toString();
                    // With no fill, or an invalid one, fill stays invalid, which means none.
                    if (!fill.isEmpty() && QColor::isValidColorName(fill))
                        o.fill = QColor::fromString(fill);
                }
                band->objects.append(o);
            } else {
                return fail(QStringLiteral("unknown element <%1>").arg(n));
            }
        } else if (r.isEndElement()) {
            // Closing a band or page clears the matching pointer, so an object after </band> or a
            // band after </page> fails instead of joining the previous one.
            if (r.name() == u"band")
                band = nullptr;
            else if (r.name() == u"page")
                page = nullptr, band = nullptr;
        }
    }
    // Malformed XML stops the loop and is reported with the reader's own message.
    if (r.hasError())
        return fail(r.errorString());
    // Covers input with no elements at all, such as an empty file.
    if (!sawReport)
        return fail(QStringLiteral("the file is not a report template"));
    // A <report> without any <page> is refused too.
    if (out.pages.isEmpty())
        return fail(QStringLiteral("the template has no page"));
    return true;
}

} // namespace platform::report
