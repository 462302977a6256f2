#pragma once
// The report engine: templates filled from row sources into pages that are shown, printed or
// exported.
#include "platform/report/ReportTemplate.h"
#include "platform/report/RowSource.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QWidget;

namespace platform::report {

// One object placed on a prepared page, in millimetres from the page's top left.
struct PlacedItem {
    TemplateObject::Kind kind = TemplateObject::Text;
    QRectF rect;
    QString text; // resolved, except the total page count (filled when painting or exporting)
    QFont font;   // point size from the template
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = false;
    bool frame = false;
    QColor color = Qt::black;
    QColor fill;
    double lineWidth = 0.2;
    QImage image;
    bool keepAspect = true;
};

struct PreparedPage {
    QSizeF size; // millimetres, orientation applied
    QList<PlacedItem> items;
};

// The report engine: a template file, data bands over row sources that the program registers,
// variables answered by the program, pictures, and output to preview, printer, PDF, text, CSV,
// HTML and RTF.
class TReport {
public:
    // Texts shown to the user; the program fills them from its language file.
    struct Texts {
        QString templateMissing = QStringLiteral("The report template %1 was not found.");
        QString templateInvalid = QStringLiteral("The report template %1 cannot be read: %2");
        QString pictureMissing = QStringLiteral("The picture file %1 was not found or is not a picture.");
        QString noPages = QStringLiteral("The report has no page to print.");
        QString saveTitle = QStringLiteral("Save report");
        QString saveAction = QStringLiteral("Save as...");
        QString saveFilter = QStringLiteral("PDF file (*.pdf);;Text files (*.txt);;Comma separated values (*.csv);;"
                                            "HTML file (*.htm);;Rich Text Format (*.rtf)");
        QString saveFailed = QStringLiteral("The file %1 could not be written.");
    };

    TReport();
    ~TReport();
    TReport(const TReport &) = delete;
    TReport &operator=(const TReport &) = delete;

    Texts texts;
    // Fills the texts from message ids (RepNoTemplate, RepBadTemplate, RepNoPicture, RepNoPages,
    // RepSaveTitle, RepSaveAs, RepSaveFailed), e.g. with the language component's GetMessageText.
    // An id that comes back unchanged (missing from the file) keeps the built-in text.
    void SetTexts(const std::function<QString(const QString &id)> &message);

    // Loads a template; false with ErrorString() when the file is missing or not a template.
    // A failed load leaves the report empty.
    bool LoadFromFile(const QString &path);
    bool LoadFromData(const QByteArray &xml, const QString &fileName = QString());
    bool IsLoaded() const { return m_loaded; }
    QString ErrorString() const { return m_error; }
    const ReportTemplate &Template() const { return m_template; }

    // Data: the master datasets by the names the template uses (not owned).
    void SetDataSet(const QString &name, TRowSource *rows);
    // A detail dataset is asked anew for each master row; the factory reads the master's
    // current row itself (the master source is passed in).
    using DetailFactory = std::function<std::unique_ptr<TRowSource>(const TRowSource &master)>;
    void SetDetailSource(const QString &name, DetailFactory factory);

    // The program's variables: return an invalid QVariant for names it does not answer.
    std::function<QVariant(const QString &name)> OnGetValue;

    // Picture objects by name. SetPictureFile fails (false, ErrorString) when the file is
    // missing or no picture; the object keeps what the template gave it.
    bool HasObject(const QString &name) const;
    bool SetPicture(const QString &name, const QImage &image);
    bool SetPictureFile(const QString &name, const QString &path);

    // Several layouts in one template: all are printed unless switched off here.
    QStringList PageNames() const;
    void SetPageVisible(const QString &name, bool visible);

    // Lays out the pages. False (with ErrorString) when nothing is loaded or no page is left to
    // print. A picture file that is missing is a warning: the pages are laid out without it.
    bool PrepareReport();
    const QList<PreparedPage> &Pages() const { return m_pages; }
    // Warnings gathered while preparing (missing pictures); empty when all went well.
    QStringList Warnings() const { return m_warnings; }

    // Output. Each prepares the report first when it was not prepared.
    void PaintPage(QPainter &painter, int page, double dotsPerMm) const;
    bool Print(QPrinter *printer);
    bool ExportPdf(const QString &path);
    bool ExportText(const QString &path);
    bool ExportCsv(const QString &path);
    bool ExportHtml(const QString &path);
    bool ExportRtf(const QString &path);
    // By the extension of the path (pdf, txt, csv, htm/html, rtf).
    bool ExportByExtension(const QString &path);
    // The text of the prepared pages as the text export writes it.
    QString PlainText() const;

    // Shows the print preview (modal) with a save action for the exports. A missing template
    // or a failed preparation shows the message through the UI service instead and returns
    // false; missing pictures are reported and the preview still opens.
    bool ShowPreview(QWidget *parent, const QString &title = QString());

private:
    friend class ReportLayout;
    bool ensurePrepared();
    bool writeFile(const QString &path, const QByteArray &data);

    ReportTemplate m_template;
    bool m_loaded = false;
    bool m_prepared = false;
    QString m_error;
    QStringList m_warnings;
    QHash<QString, TRowSource *> m_sources;   // lower-case names
    QHash<QString, DetailFactory> m_details; // lower-case names
    QHash<QString, QImage> m_pictures;       // lower-case object names
    QStringList m_hiddenPages;
    QList<PreparedPage> m_pages;
};

} // namespace platform::report
