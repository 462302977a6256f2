/*
 * Previews the current cassette's labels in a dialog and prints them. CurrentLabelData gathers the
 * cassette number and, for each row of the contents query, a film's position, name, length, year,
 * genres and people. Options turns the dialog's controls into label options, and both go to
 * reel::DrawCassetteLabel, which draws into a 96 dpi preview image or onto a printer page. Control
 * changes redraw the preview through guarded. Print draws on the chosen printer, or into a PDF
 * file when the system lists no printer and the list holds the "PDF" entry. A failed drawing shows
 * a message, and the wait cursor is restored.
 */
#include "video/UPPreview.h"

#include "kit/controls/Language.h"
#include "kit/controls/colorbtn.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"
#include "video/DataModule.h"
#include "video/EditLogic.h"
#include "video/Guard.h"
#include "video/UMyVar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace reel {

using namespace platform::db;

namespace {

// Pixels per inch of the preview image, used for its size, for its stored resolution and as the
// drawing's dpi.
constexpr int kPreviewDpi = 96;

} // namespace

TLabelData CurrentLabelData(const QString &moreText)
{
    TVDM *dm = G().VDM;
    TLabelData d;
    d.More = moreText;
    // The number stays empty when the cassette table is closed or empty.
    if (dm->tblCassette->Active() && !dm->tblCassette->IsEmpty())
        d.Number = dm->tblCassette->FieldValue(QStringLiteral("Number")).toString();
    TQuery *q = dm->ContQuery;
    // A closed contents query gives label data with a number but no films.
    if (!q->Active())
        return d;
    TSession &s = *dm->Sess_video;
    // Fields are resolved once by name and then read for each row by index, giving one label film
    // per record in the query's order.
    const TField *pos = q->FieldByName(QStringLiteral("LabelPos")), *name = q->FieldByName(QStringLiteral("Name")),
                 *length = q->FieldByName(QStringLiteral("FilmLength")), *year = q->FieldByName(QStringLiteral("Year")),
                 *film = q->FieldByName(QStringLiteral("FilmID"));
    for (int r = 0; r < q->RecordCount(); ++r) {
        TLabelFilm f;
        const QVariant p = q->valueAt(r, pos);
        // A null position gives an empty text. Otherwise the time is written as hh:mm:ss; for
        // example, 1:05:30 becomes 01:05:30.
        f.LabelPos = p.isNull() ? QString() : p.toTime().toString(QStringLiteral("hh:mm:ss"));
        f.Name = q->valueAt(r, name).toString();
        f.FilmLength = q->valueAt(r, length).toString();
        f.Year = q->valueAt(r, year).toString();
        const QVariant id = q->valueAt(r, film);
        // Genres and people are fetched through the session for each film id, which means two
        // lookups per row.
        f.Genres = LabelGenres(s, id);
        f.People = LabelPeople(s, id);
        d.Films << f;
    }
    return d;
}

void PrintLabels(QPrinter &printer, const TLabelData &data, const TLabelOptions &o)
{
    // Full page puts the painter's origin at the paper's corner rather than at the printable
    // area's, so label positions in inches measure from the paper edge.
    printer.setFullPage(true);
    QPainter p;
    // A printer that cannot be started throws. The dialog's DrawCassetteLabel catches this and
    // shows the print error.
    if (!p.begin(&printer))
        throw std::runtime_error("Print Error");
    p.setRenderHint(QPainter::Antialiasing);
    // The printer's own logical dpi is passed for each axis, so the same inch layout scales to any
    // resolution.
    DrawCassetteLabel(p, printer.logicalDpiX(), printer.logicalDpiY(), data, o);
    p.end();
}

int PageResolution(const QString &printerName)
{
    // "PDF" with no installed printer is the entry that the dialog adds itself. It maps to a
    // default high-resolution printer, the same kind PrintLabelsToPdf prints with.
    if (printerName == QLatin1String("PDF") && QPrinterInfo::availablePrinterNames().isEmpty())
        return QPrinter(QPrinter::HighResolution).resolution();
    // Any other name builds a high-resolution printer from that printer's info and returns its
    // resolution.
    return QPrinter(QPrinterInfo::printerInfo(printerName), QPrinter::HighResolution).resolution();
}

void PrintLabelsToPdf(const QString &fileName, const TLabelData &data, const TLabelOptions &o)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    // The page is A4 whatever the printer list shows.
    printer.setPageSize(QPageSize(QPageSize::A4));
    PrintLabels(printer, data, o);
}

// Runs f through Guarded, with this dialog as the owner.
template <class F> void TfrmPrint::guarded(F &&f) { Guarded(this, std::forward<F>(f)); }

TfrmPrint::TfrmPrint(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Печать"));
    resize(980, 560);
    Language = new kit::TLanguage(this);
    Language->setObjectName(QStringLiteral("Language"));
    Language->setIniSection(QStringLiteral("VLabelPrint"));
    Language->setSeparator(QStringLiteral("|"));
    // Gives a widget its object name and returns it with its own type, so creating and naming stay
    // on one line.
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    // Redraws the preview for the kind and data controls, wrapped in guarded like the other
    // handlers.
    auto redraw = [this] { guarded([&] { DrawCassetteLabel(false); }); };
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout();
    top->addWidget(named(new QLabel(QStringLiteral("Принтер"), this), "lblPrinter"));
    PrinterList = named(new QComboBox(this), "PrinterList");
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    PrinterList->addItems(printers);
    // With no installed printer the only entry is "PDF", which the print path turns into a PDF
    // file. Otherwise the system's default printer is preselected.
    if (printers.isEmpty())
        PrinterList->addItem(QStringLiteral("PDF"));
    else
        PrinterList->setCurrentText(QPrinterInfo::defaultPrinterName());
    PrinterList->setMinimumWidth(220);
    top->addWidget(PrinterList);
    top->addStretch();
    cmdPrint = named(new QPushButton(QStringLiteral("Печать"), this), "cmdPrint");
    cmdPrint->setDefault(true);
    cmdCancel = named(new QPushButton(QStringLiteral("Закрыть"), this), "cmdCancel");
    // Print draws on the selected printer; Cancel closes without printing.
    connect(cmdPrint, &QPushButton::clicked, this, [this] { guarded([&] { DrawCassetteLabel(true); }); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    top->addWidget(cmdPrint);
    top->addWidget(cmdCancel);
    root->addLayout(top);

    auto *mid = new QHBoxLayout();
    PreviewArea = named(new QScrollArea(this), "PreviewArea");
    PreviewBox1 = named(new QLabel(PreviewArea), "PreviewBox1");
    PreviewBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PreviewArea->setWidget(PreviewBox1);
    PreviewArea->setBackgroundRole(QPalette::Dark);
    mid->addWidget(PreviewArea, 1);
    auto *side = new QVBoxLayout();
    grpKind = named(new QGroupBox(QStringLiteral(" Вид наклейки "), this), "grpKind");
    {
        auto *v = new QVBoxLayout(grpKind);
        rbLong = named(new QRadioButton(QStringLiteral("длинная"), grpKind), "rbLong");
        rbShorth = named(new QRadioButton(QStringLiteral("короткая"), grpKind), "rbShorth");
        rbBoth = named(new QRadioButton(QStringLiteral("оба типа"), grpKind), "rbBoth");
        rbLong->setChecked(true);
        for (QRadioButton *b : {rbLong, rbShorth, rbBoth}) {
            v->addWidget(b);
            // toggled fires for the radio being cleared as well as for the one being set, so
            // redrawing only when on gives one redraw per change.
            connect(b, &QRadioButton::toggled, this, [redraw](bool on) {
                if (on)
                    redraw();
            });
        }
    }
    side->addWidget(grpKind);
    grpData = named(new QGroupBox(QStringLiteral("- Выводимые сведения -"), this), "grpData");
    {
        auto *v = new QVBoxLayout(grpData);
        chkTime = named(new QCheckBox(QStringLiteral("Метка"), grpData), "chkTime");
        chkLength = named(new QCheckBox(QStringLiteral("Продолжительность"), grpData), "chkLength");
        chkGenre = named(new QCheckBox(QStringLiteral("Жанр"), grpData), "chkGenre");
        chkYear = named(new QCheckBox(QStringLiteral("Год"), grpData), "chkYear");
        chkGenre->setChecked(true);
        chkYear->setChecked(true);
        for (QCheckBox *c : {chkTime, chkLength, chkGenre, chkYear})
            v->addWidget(c);
        grpShort = named(new QGroupBox(QStringLiteral("Только на короткой"), grpData), "grpShort");
        auto *s = new QVBoxLayout(grpShort);
        chkPeople = named(new QCheckBox(QStringLiteral("Режиссер/актеры/..."), grpShort), "chkPeople");
        s->addWidget(chkPeople);
        v->addWidget(grpShort);
        // Each data check box redraws on toggle, both on and off, since either state changes the
        // label.
        for (QCheckBox *c : {chkTime, chkLength, chkGenre, chkYear, chkPeople})
            connect(c, &QCheckBox::toggled, this, redraw);
    }
    side->addWidget(grpData);
    rgBackground = named(new QGroupBox(QStringLiteral(" Фон "), this), "rgBackground");
    {
        auto *g = new QGridLayout(rgBackground);
        rbColor = named(new QRadioButton(QStringLiteral("Цвет"), rgBackground), "rbColor");
        rbPicture = named(new QRadioButton(QStringLiteral("Картинка"), rgBackground), "rbPicture");
        rbColor->setChecked(true);
        ColorBtn1 = named(new kit::TColorBtn(rgBackground), "ColorBtn1");
        ColorBtn1->SetButtonColor(kit::clWhite);
        ColorBtn1->setMinimumWidth(60);
        Button1 = named(new QPushButton(QStringLiteral("Выбрать"), rgBackground), "Button1");
        Button1->setEnabled(false);
        g->addWidget(rbColor, 0, 0);
        g->addWidget(ColorBtn1, 0, 1);
        g->addWidget(rbPicture, 1, 0);
        g->addWidget(Button1, 1, 1);
        // Only rbColor is connected. With two exclusive radios, its toggled signal fires on each
        // switch between color and picture, in either direction.
        connect(rbColor, &QRadioButton::toggled, this, [this] { rgBackgroundClick(); });
        connect(ColorBtn1, &QPushButton::clicked, this, [this] { guarded([&] { ColorBtn1Click(); }); });
        connect(Button1, &QPushButton::clicked, this, [this] { guarded([&] { Button1Click(); }); });
    }
    side->addWidget(rgBackground);
    side->addStretch();
    mid->addLayout(side);
    root->addLayout(mid, 1);
    // Turns off auto-default on these buttons so that Enter goes to Print, the dialog's default
    // button.
    for (QPushButton *b : {cmdCancel, Button1, static_cast<QPushButton *>(ColorBtn1)})
        b->setAutoDefault(false);

    // Translation and font come before the first preview, so the label's "more" text is read from
    // the loaded language.
    Language->setLanguageFile(LanguageFile());
    Language->Translate();
    setFont(UserFont(font()));
    PictureFile.clear();
    guarded([&] { DrawCassetteLabel(false); });
}

TLabelOptions TfrmPrint::Options() const
{
    TLabelOptions o;
    // Short and both are tested first; any other state gives a long label.
    o.Kind = rbShorth->isChecked() ? TLabelKind::Short : rbBoth->isChecked() ? TLabelKind::Both : TLabelKind::Long;
    o.Time = chkTime->isChecked();
    o.Length = chkLength->isChecked();
    o.Genre = chkGenre->isChecked();
    o.Year = chkYear->isChecked();
    o.People = chkPeople->isChecked();
    // The background color is set even in picture mode. The picture is set as well only when
    // rbPicture is checked and a file has been picked.
    o.Background = kit::ColorToQColor(ColorBtn1->ButtonColor());
    if (rbPicture->isChecked() && !PictureFile.isEmpty())
        o.Picture = QImage(PictureFile); // one that does not load leaves the label without it
    return o;
}

void TfrmPrint::rgBackgroundClick()
{
    // The color button works only in color mode, and the picture button only in picture mode.
    ColorBtn1->setEnabled(rbColor->isChecked());
    Button1->setEnabled(rbPicture->isChecked());
    guarded([&] { DrawCassetteLabel(false); });
}

void TfrmPrint::ColorBtn1Click()
{
    QColor c = kit::ColorToQColor(ColorBtn1->ButtonColor());
    // A cancelled color dialog keeps the old color; the preview is redrawn either way.
    if (platform::ui().color(this, c))
        ColorBtn1->SetButtonColor(kit::QColorToColor(c));
    DrawCassetteLabel(false);
}

void TfrmPrint::Button1Click()
{
    const QString file = platform::ui().openFile(this, QString(), QString(), Language->GetMessageText(QStringLiteral("VPicFilter")));
    // A cancelled file dialog keeps the previous picture file; the preview is redrawn either way.
    if (!file.isEmpty())
        PictureFile = file;
    DrawCassetteLabel(false);
}

void TfrmPrint::DrawCassetteLabel(bool toPrinter)
{
    // The wait cursor is restored on both the normal path and the error path below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const TLabelData data = CurrentLabelData(Language->GetMessageText(QStringLiteral("PlblMore")));
        const TLabelOptions o = Options();
        if (toPrinter) {
            // Uses the same test as PageResolution. The PDF entry with no installed printer asks
            // for a file name, and an empty name cancels the print.
            if (PrinterList->currentText() == QLatin1String("PDF") && QPrinterInfo::availablePrinterNames().isEmpty()) {
                const QString file = platform::ui().saveFile(this, QString(), QStringLiteral("label.pdf"),
                                                             QStringLiteral("PDF (*.pdf)"));
                if (!file.isEmpty())
                    PrintLabelsToPdf(file, data, o);
            } else {
                QPrinter printer(QPrinterInfo::printerInfo(PrinterList->currentText()), QPrinter::HighResolution);
                PrintLabels(printer, data, o);
            }
        } else {
            // Preview heights in inches are 0.9 for long, 2.0 for short and 3.0 for both, on a
            // fixed width of 6 inches. At 96 dpi this gives 576×86 pixels (0.9×96 = 86.4,
            // truncated), 576×192 or 576×288.
            const double height = o.Kind == TLabelKind::Long ? 0.9 : o.Kind == TLabelKind::Short ? 2.0 : 3.0;
            QImage image(int(6.0 * kPreviewDpi), int(height * kPreviewDpi), QImage::Format_RGB32);
            // Dots per meter from 96 dpi: 96 / 0.0254 = 3779.5, which the + 0.5 rounds to 3780, so
            // the image records its 96 dpi.
            image.setDotsPerMeterX(int(kPreviewDpi / 0.0254 + 0.5));
            image.setDotsPerMeterY(int(kPreviewDpi / 0.0254 + 0.5));
            image.fill(Qt::white);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            // The preview draws at 96 dpi and also passes the page resolution of the chosen
            // printer.
            reel::DrawCassetteLabel(p, kPreviewDpi, kPreviewDpi, data, o, PageResolution(PrinterList->currentText()));
            p.end();
            PreviewBox1->setPixmap(QPixmap::fromImage(image));
            PreviewBox1->resize(image.size());
        }
    } catch (const std::exception &) {
        QApplication::restoreOverrideCursor();
        platform::ui().error(this, Language->GetMessageText(QStringLiteral("VPrintErr")));
        return;
    }
    QApplication::restoreOverrideCursor();
}

} // namespace reel
