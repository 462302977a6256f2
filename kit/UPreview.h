#pragma once
// The small stay-on-top window that shows the picture of the current record.
#include <QPointer>
#include <QWidget>

class QLabel;

namespace platform::db {
class TDataSource;
}
namespace platform::widgets {
class TDBJPEGImage;
}

namespace kit {

class TLanguage;

// Video: the picture lies on a sunken panel that says "No Image" without one, and the window
// keeps its position. Audio: the picture fills the window; nothing is stored.
enum class TPreviewKind { Video, Audio };

class TfrmPreview : public QWidget {
    Q_OBJECT
public:
    TfrmPreview(TPreviewKind kind, QWidget *owner, const QString &languageFile = QString());

    QLabel *Panel1 = nullptr; // video only
    QLabel *lblNoPicture = nullptr; // the others: shown instead of an empty picture
    platform::widgets::TDBJPEGImage *DBJPEGImage1 = nullptr;
    TLanguage *Language = nullptr;

    void Bind(platform::db::TDataSource *source, const QString &field = QStringLiteral("Image"));

    // The plug-in's one preview: created (owned by owner) when there is none, else rebound and
    // shown again. Closing the window deletes it, which clears current.
    static TfrmPreview *ShowPicture(QPointer<TfrmPreview> &current, TPreviewKind kind, QWidget *owner,
                                    platform::db::TDataSource *source);

private:
    void fitToPicture();
    TPreviewKind m_kind;
};

} // namespace kit
