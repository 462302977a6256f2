/*
 * Shows the current record's picture in a tool window that sizes itself to the picture. The
 * constructor builds one of two layouts from the options: the image on a sunken panel, or the
 * image with a label that stands in for a missing picture. It then translates the texts, fits and
 * centres the window, and stores its position only when asked. Bind points the image at a field of
 * a data source, and every picture change fits the window again. ShowPicture and CloseWith keep
 * one preview per caller in a QPointer, which becomes null once the window deletes itself on
 * close.
 */
#include "kit/notes/UPreview.h"
#include "kit/controls/FormTexts.h"

#include "kit/controls/Language.h"
#include "platform/core/UiService.h"
#include "platform/core/WindowPlacement.h"
#include "platform/widgets/DBImage.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace kit {

TfrmPreview::TfrmPreview(TPreviewOptions options, QWidget *owner, const QString &languageFile)
    : QWidget(owner, Qt::Tool) // a tool window stays above its owner, not above every window
{
    setObjectName(QStringLiteral("frmPreview"));
    // Closing deletes the window, so the caller's QPointer goes null and the next ShowPicture
    // builds a fresh one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("View"));
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    DBJPEGImage1 = new platform::widgets::TDBJPEGImage;
    DBJPEGImage1->setObjectName(QStringLiteral("DBJPEGImage1"));
    DBJPEGImage1->Center = true;
    if (options & TPreviewOption::OnPanel) {
        Panel1 = new QLabel(QStringLiteral("No Image"));
        Panel1->setObjectName(QStringLiteral("Panel1"));
        Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        Panel1->setAlignment(Qt::AlignCenter);
        // The 2-pixel margins on each side are the 6 pixels that fitToPicture adds to each
        // dimension when Panel1 exists.
        auto *inner = new QVBoxLayout(Panel1);
        inner->setContentsMargins(2, 2, 2, 2);
        inner->addWidget(DBJPEGImage1);
        main->addWidget(Panel1);
    } else {
        main->addWidget(DBJPEGImage1);
        lblNoPicture = new QLabel(QStringLiteral("Нет изображения"));
        lblNoPicture->setObjectName(QStringLiteral("lblNoPicture"));
        lblNoPicture->setAlignment(Qt::AlignCenter);
        lblNoPicture->setWordWrap(true);
        main->addWidget(lblNoPicture);
    }
    // Each new or cleared picture resizes the window and swaps the image for the label.
    connect(DBJPEGImage1, &platform::widgets::TDBJPEGImage::PictureChanged, this, [this] { fitToPicture(); });

    Language = AttachFormTexts(this, {QStringLiteral("Preview"), languageFile.isEmpty() ? languageFilePath() : languageFile, QString()}).Language;
    TranslateFormShowingErrors(this, Language);
    // Fitted before centring, so rect() already has the final size and the window's centre lands
    // on the screen's centre.
    fitToPicture();
    // Centred on the desktop; a stored position wins when the window first shows.
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    if (options & TPreviewOption::KeepsPosition)
        platform::attachPlacement(this, QStringLiteral("VPreview"), platform::PlacementKind::PositionOnly);
}

void TfrmPreview::Bind(platform::db::TDataSource *source, const QString &field)
{
    DBJPEGImage1->SetDataField(field);
    DBJPEGImage1->SetDataSource(source);
    fitToPicture();
}

void TfrmPreview::fitToPicture()
{
    // Only one of the image and the label is visible at a time. Panel1 keeps its own "No Image"
    // text behind a hidden image.
    const bool has = DBJPEGImage1->HasPicture();
    DBJPEGImage1->setVisible(has);
    if (lblNoPicture)
        lblNoPicture->setVisible(!has);
    // With no picture the window is 160x120, or 166x126 on a panel. A 4000x3000 picture on a
    // 1920x1040 work area is capped at 90%, giving 1728x936, with each side capped on its own.
    QSize s = has ? DBJPEGImage1->Picture().size() : QSize(160, 120);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        s = s.boundedTo(screen->availableGeometry().size() * 0.9);
    if (Panel1)
        s += QSize(6, 6);
    setFixedSize(s);
}

TfrmPreview *TfrmPreview::ShowPicture(QPointer<TfrmPreview> &current, TPreviewOptions options, QWidget *owner,
                                      platform::db::TDataSource *source, const QString &field,
                                      const QString &languageFile)
{
    // A live preview is reused as it is: options and languageFile only take effect when a window
    // is created.
    if (!current)
        current = new TfrmPreview(options, owner, languageFile);
    current->Bind(source, field);
    current->show();
    current->raise();
    return current;
}

void TfrmPreview::CloseWith(QPointer<TfrmPreview> &current, QWidget *window)
{
    if (!current)
        return;
    // A preview owned by the closing window is deleted, which clears current. One owned by another
    // window is only hidden, so it can be shown again.
    if (current->parent() == window)
        delete current.data();
    else
        current->hide();
}

} // namespace kit
