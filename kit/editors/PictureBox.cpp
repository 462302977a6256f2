/*
 * Builds the cover-picture widget: a data-bound JPEG image over an optional hint line and a row of
 * Load, Clear and optional View buttons, each click run through Guarded on the top-level window.
 * Load and Clear act only when record() finds an open, non-empty dataset behind the setup's
 * source. Load opens a file dialog in the remembered folder and then stores the chosen file's
 * folder. Clear goes through ClearPicture, which posts at once, and View opens the shared preview
 * window when the setup gives one.
 */
#include "kit/editors/PictureBox.h"

#include "kit/controls/Guard.h"
#include "kit/editors/PostEdits.h"
#include "platform/core/Settings.h"
#include "platform/core/UiService.h"
#include "platform/db/DataSet.h"
#include "platform/widgets/DBImage.h"
#include "platform/widgets/DBImageFile.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kit {

using platform::db::TDataSet;

TPictureBox::TPictureBox(const TPictureBoxSetup &setup, QWidget *parent) : QWidget(parent), m_setup(setup)
{
    setObjectName(QStringLiteral("PictureBox"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    Image = new platform::widgets::TDBJPEGImage(this);
    Image->setObjectName(QStringLiteral("JPGImage"));
    Image->SetDataSource(setup.Source);
    Image->SetDataField(setup.Field);
    Image->Stretch = true;
    v->addWidget(Image, 1);
    if (!setup.Hint.isEmpty()) {
        HintLabel = new QLabel(setup.Hint, this);
        HintLabel->setObjectName(QStringLiteral("lblImageHint"));
        HintLabel->setWordWrap(true);
        v->addWidget(HintLabel);
    }
    auto *row = new QHBoxLayout();
    // Captures row by reference so every button lands in the same row; handler is a
    // member-function pointer bound separately for each button.
    auto button = [&](const char *name, const QString &text, void (TPictureBox::*handler)()) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, [this, handler] { Guarded(window(), [&] { (this->*handler)(); }); });
        row->addWidget(b);
        return b;
    };
    Load = button("cmdFindImage", setup.LoadText, &TPictureBox::load);
    Clear = button("cmdClear", setup.ClearText, &TPictureBox::clear);
    if (!setup.ViewText.isEmpty())
        View = button("Button1", setup.ViewText, &TPictureBox::view);
    v->addLayout(row);
    // Double-click views only when a View button was made, so an editor without one never opens
    // the preview this way.
    if (View && setup.ViewOnDoubleClick)
        connect(Image, &platform::widgets::TDBJPEGImage::DblClick, this, [this] { Guarded(window(), [&] { view(); }); });
}

TDataSet *TPictureBox::record() const
{
    TDataSet *ds = m_setup.Source ? m_setup.Source->DataSet() : nullptr;
    // Null when there is no source, no dataset, or the dataset is closed or has no rows; load and
    // clear then do nothing.
    return ds && ds->Active() && !ds->IsEmpty() ? ds : nullptr;
}

void TPictureBox::load()
{
    if (!record())
        return;
    platform::Settings settings;
    // An empty FolderSetting skips the settings read, and the dialog opens with an empty start
    // folder.
    const QString start = m_setup.FolderSetting.isEmpty() ? QString() : settings.ReadString(m_setup.FolderSetting, QString());
    const QString file = platform::ui().openFile(window(), m_setup.Title ? m_setup.Title() : QString(), start,
                                                 m_setup.Filter ? m_setup.Filter() : QString());
    // No file chosen: nothing is loaded and the remembered folder is left as it was.
    if (file.isEmpty())
        return;
    // Only a JPEG that decodes is stored; the record stays in edit state for its editor to post.
    platform::widgets::loadJpegFile(*Image, file);
    // Written whatever loadJpegFile did with the file, with a trailing slash: picking
    // /home/u/pics/a.jpg stores "/home/u/pics/".
    if (!m_setup.FolderSetting.isEmpty())
        settings.WriteString(m_setup.FolderSetting, QFileInfo(file).absolutePath() + QLatin1Char('/'));
}

void TPictureBox::clear()
{
    if (TDataSet *ds = record())
        ClearPicture(*ds, m_setup.Field);
}

void TPictureBox::view()
{
    if (m_setup.Preview)
        TfrmPreview::ShowPicture(*m_setup.Preview, m_setup.PreviewOptions, window(), m_setup.Source, m_setup.Field);
}

void ClearPicture(TDataSet &ds, const QString &field)
{
    if (!ds.Active() || ds.IsEmpty())
        return;
    // Edit is called only outside edit or insert state, so a row being inserted stays an insert
    // when posted.
    if (!IsEditing(&ds))
        ds.Edit();
    ds.FieldByName(field)->Clear();
    // Unlike load, clearing posts at once.
    ds.Post();
}

} // namespace kit
