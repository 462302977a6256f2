#pragma once
// Printing the current cassette's labels: the options, a preview drawn as they change, and the
// printed page (a PDF file when the system has no printer).
#include "video/LabelLayout.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPrinter;
class QPushButton;
class QRadioButton;
class QScrollArea;

namespace kit {
class TColorBtn;
class TLanguage;
} // namespace kit

namespace reel {

// The current cassette's label data from the data module (films in the contents' order).
TLabelData CurrentLabelData(const QString &moreText);
// Draws the labels as one page on a printer (full page: inches count from the paper's corner).
void PrintLabels(QPrinter &printer, const TLabelData &data, const TLabelOptions &o);
// Pixels per inch of the page the named printer prints on ("PDF" without printers: the file).
int PageResolution(const QString &printerName);
// The same page written to a PDF file.
void PrintLabelsToPdf(const QString &fileName, const TLabelData &data, const TLabelOptions &o);

class TfrmPrint : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrint(QWidget *owner = nullptr);

    kit::TLanguage *Language = nullptr;
    QComboBox *PrinterList = nullptr;
    QPushButton *cmdPrint = nullptr, *cmdCancel = nullptr, *Button1 = nullptr;
    QScrollArea *PreviewArea = nullptr;
    QLabel *PreviewBox1 = nullptr;
    QGroupBox *grpKind = nullptr, *grpData = nullptr, *grpShort = nullptr, *rgBackground = nullptr;
    QRadioButton *rbLong = nullptr, *rbShorth = nullptr, *rbBoth = nullptr, *rbColor = nullptr, *rbPicture = nullptr;
    QCheckBox *chkTime = nullptr, *chkLength = nullptr, *chkGenre = nullptr, *chkYear = nullptr, *chkPeople = nullptr;
    kit::TColorBtn *ColorBtn1 = nullptr;
    QString PictureFile;

    TLabelOptions Options() const;
    // Draws the preview (preview) or the page on the chosen printer (a PDF file without one).
    void DrawCassetteLabel(bool toPrinter);
    void Button1Click();
    void ColorBtn1Click();

private:
    void rgBackgroundClick();
    template <class F> void guarded(F &&f);
};

} // namespace reel
