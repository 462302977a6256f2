#pragma once
// The cover picture of an item editor (book, cassette, audio disc, album): the record's picture
// with its Load, Clear and (where the editor has one) View buttons under it. Load takes JPEG
// files only: a file that is no JPEG picture is refused with a message and nothing is stored.
#include "kit/notes/UPreview.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace platform::db {
class TDataSet;
class TDataSource;
} // namespace platform::db
namespace platform::widgets {
class TDBJPEGImage;
}

namespace kit {

// Members left out of a designated initialiser keep these defaults.
struct TPictureBoxSetup {
    platform::db::TDataSource *Source = nullptr;
    QString Field{};
    QString LoadText{}, ClearText{};
    QString ViewText{}; // empty: no View button
    QString Hint{};     // a line under the picture; empty: none
    // The file dialog's filter and title, read when it opens (the window's language file).
    std::function<QString()> Filter{}, Title{};
    // The setting holding the folder the file dialog opens in; a loaded file's folder is stored
    // there. Empty: none is kept.
    QString FolderSetting{};
    // View: the window's one picture window and how it looks.
    QPointer<TfrmPreview> *Preview = nullptr;
    TPreviewOptions PreviewOptions{};
    bool ViewOnDoubleClick = false;
};

class TPictureBox : public QWidget {
    Q_OBJECT
public:
    TPictureBox(const TPictureBoxSetup &setup, QWidget *parent);

    // Named as the editors' language files know them: JPGImage, lblImageHint, cmdFindImage,
    // cmdClear, Button1.
    platform::widgets::TDBJPEGImage *Image = nullptr;
    QLabel *HintLabel = nullptr;
    QPushButton *Load = nullptr, *Clear = nullptr, *View = nullptr;

private:
    void load();
    void clear();
    void view();
    platform::db::TDataSet *record() const;
    TPictureBoxSetup m_setup;
};

// The current row's picture removed and posted; nothing without a current row.
void ClearPicture(platform::db::TDataSet &ds, const QString &field);

} // namespace kit
