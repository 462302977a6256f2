#pragma once
// Report templates: a small XML format of our own, plain text that reads and diffs well.
// Templates keep the old file names ("pln_leaf.frf", "pln_film.fr3", ...); only the inside is ours.
// Nothing in a template is ever executed: no script, no SQL. Data comes only from row sources
// that the program registers under the names the template uses.
//
//   <report>
//     <page name="Page1" size="A4" orientation="portrait" margins="10 10 10 10">
//                                    margins: left top right bottom in millimetres
//       <band type="title" height="12"> ... objects ... </band>
//       <band type="pageheader" height="8"> ... </band>
//       <band type="masterdata" name="MasterData1" dataset="frDBDataSet1" height="6"> ... </band>
//       <band type="detaildata" name="Detail1" dataset="qCont" height="5"> ... </band>
//       <band type="pagefooter" height="8"> ... </band>
//       <band type="summary" height="10"> ... </band>
//     </page>
//     <page ...> a second layout of the same report, printed when the program enables it
//   </report>
//
// Band types: title (once, at the top of the first page), pageheader (top of every page, below
// the title on the first), masterdata (once per row of its dataset, in the dataset's current
// order and filter), detaildata (after each master row, once per row of its dataset, which the
// program gives anew for each master row), pagefooter (bottom of every page), summary (once,
// after the last row). Band heights and object positions are in millimetres; an object's x and
// y count from its band's top left. stretch="1" on a band lets it grow to fit its wrapped texts.
//
// Objects:
//   <text x y width height font="Arial" size="10" bold="1" italic="1" underline="1"
//         align="left|center|right" valign="top|middle|bottom" wrap="1" color="#rrggbb"
//         frame="1">Caption [variable] [Field] [dataset.Field] [PAGE#] of [TotalPages]</text>
//   <picture name="Picture1" x y width height file="exlib.bmp" field="Image" keepaspect="1"/>
//          file: relative to the template's folder; field: a blob of the band's dataset
//          holding the picture; the program may also set a picture by the object's name.
//   <line x1 y1 x2 y2 linewidth="0.2" color="#000000"/>      linewidth in millimetres
//   <frame x y width height linewidth="0.2" color="#000000" fill="#rrggbb"/>
//
// References in brackets: PAGE# (or PAGE) the page number, TotalPages (or TotalPages#) the
// number of pages, DATE and TIME, LINE# the row number within its band, COUNT(BandName) the rows
// that band has printed so far; "dataset.Field" (quotes around the field are allowed); then the
// program's variables; last a field of the band's dataset (or of the master dataset of a detail
// band). A name that nothing answers prints as nothing. "[[" prints a single "[".

#include <QColor>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPointF>
#include <QRectF>
#include <QString>

namespace platform::report {

enum class BandType { Title, PageHeader, MasterData, DetailData, PageFooter, Summary };

struct TemplateObject {
    enum Kind { Text, Picture, Line, Frame };
    Kind kind = Text;
    QString name;
    QRectF rect; // millimetres within the band; for lines: from topLeft to bottomRight
    // text
    QString text;
    QString fontFamily = QStringLiteral("Arial");
    double fontSize = 10;
    bool bold = false, italic = false, underline = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = false;
    bool frame = false;
    QColor color = Qt::black;
    // picture
    QString file;  // as written in the template
    QString field;
    bool keepAspect = true;
    // line and frame
    double lineWidth = 0.2;
    QColor fill; // invalid: none
};

struct TemplateBand {
    BandType type = BandType::MasterData;
    QString name;
    QString dataset;
    double height = 5;
    bool stretch = false;
    QList<TemplateObject> objects;
};

struct TemplatePage {
    QString name;
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins = QMarginsF(10, 10, 10, 10); // millimetres
    QList<TemplateBand> bands;
};

struct ReportTemplate {
    QString fileName; // where it was loaded from (pictures are found beside it)
    QList<TemplatePage> pages;

    // The object of that name in any band of any page, or nullptr.
    TemplateObject *findObject(const QString &name);
};

// Parses a template. On failure returns false and sets error to a readable text with the line.
bool parseTemplate(const QByteArray &xml, ReportTemplate &out, QString &error);

} // namespace platform::report
