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

// What sets a preview window apart. Without options the picture fills the window, a label says
// when there is none, and nothing is stored.
enum class TPreviewOption {
    OnPanel = 0x1,      // the picture lies on a sunken panel that says "No Image" without one
    KeepsPosition = 0x2 // the window's position is stored
};
Q_DECLARE_FLAGS(TPreviewOptions, TPreviewOption)

class TfrmPreview : public QWidget {
    Q_OBJECT
public:
    TfrmPreview(TPreviewOptions options, QWidget *owner, const QString &languageFile = QString());

    QLabel *Panel1 = nullptr; // with OnPanel only
    QLabel *lblNoPicture = nullptr; // the others: shown instead of an empty picture
    platform::widgets::TDBJPEGImage *DBJPEGImage1 = nullptr;
    TLanguage *Language = nullptr;

    void Bind(platform::db::TDataSource *source, const QString &field = QStringLiteral("Image"));

    // The plug-in's one preview: created (owned by owner) when there is none, else rebound and
    // shown again. Closing the window deletes it, which clears current.
    static TfrmPreview *ShowPicture(QPointer<TfrmPreview> &current, TPreviewOptions options, QWidget *owner,
                                    platform::db::TDataSource *source, const QString &field = QStringLiteral("Image"),
                                    const QString &languageFile = QString());

    // The window that opened current closes: a preview it owns goes with it, another one only
    // hides.
    static void CloseWith(QPointer<TfrmPreview> &current, QWidget *window);

private:
    void fitToPicture();
};

} // namespace kit

Q_DECLARE_OPERATORS_FOR_FLAGS(kit::TPreviewOptions)
