#pragma once
// Pieces every catalogue's reference-list window shares: the one window shown modeless or
// modal, its buttons, lists and query fields, the Ctrl+digit page keys, the name box's search
// in the list of the page, and the states' colour column (painted in each row's colour, a click
// chooses another).
#include "platform/db/FieldTypes.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QEvent;
class QLineEdit;
class QModelIndex;
class QBoxLayout;
class QPushButton;
class QSize;
class QWidget;

namespace platform::db {
class TDataSet;
class TDataSource;
class TField;
class TQuery;
class TSession;
} // namespace platform::db
namespace platform::widgets {
class TDBGrid;
class TDBJPEGImage;
} // namespace platform::widgets

namespace kit {

// The catalogue's one reference-list window, made by make() when there is none, shown modeless.
template <class W, class Make> W *ShowListsWindow(QPointer<W> &window, Make make)
{
    if (!window)
        window = make();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
// The same shown modally: a window already shown cannot turn modal, so it goes and a new one
// comes; a hidden one is shown again.
template <class W, class Make> void ShowListsWindowModal(QPointer<W> &window, Make make)
{
    if (window && window->isVisible()) {
        window->close();
        delete window.data();
    }
    if (!window)
        window = make();
    window->exec();
}

// A button of the window named name; errors of its handler are shown, not thrown.
QPushButton *NewListButton(QWidget *parent, const char *name, const QString &text, std::function<void()> onClick);
// The picture of a row's field, stretched into a framed box of size.
platform::widgets::TDBJPEGImage *NewListPicture(QWidget *parent, const char *name, platform::db::TDataSource *source,
                                                const QString &field, const QSize &size);
// The Load, Clear and View buttons of a picture, one below the other, added to row.
struct TPictureButtons {
    QPushButton *Load = nullptr, *Clear = nullptr, *View = nullptr;
};
TPictureButtons AddPictureButtons(QWidget *parent, QBoxLayout *row, const std::array<const char *, 3> &names,
                                  std::function<void()> load, std::function<void()> clear, std::function<void()> view);
// The Add, Edit and Delete buttons of a page's second list (Ctrl+N, Ctrl+E, Ctrl+D as tips), added to row.
struct TRowButtons {
    QPushButton *New = nullptr, *Edit = nullptr, *Delete = nullptr;
};
TRowButtons AddRowButtons(QWidget *parent, QBoxLayout *row, const std::array<const char *, 3> &names,
                          std::function<void()> add, std::function<void()> edit, std::function<void()> remove);
// A list of the window on source: one row at a time, titles do not sort; editable in place
// unless told otherwise.
platform::widgets::TDBGrid *NewListGrid(QWidget *parent, const char *name, platform::db::TDataSource *source,
                                        bool editable = true);
// A query of the window on session, named name, running lines; its fields follow.
platform::db::TQuery *NewListQuery(platform::db::TSession *session, QObject *owner, const char *name,
                                   const QStringList &lines);
// A field of a query of the window, named after the query (its language key) with its label
// and width in characters (0: the field's own).
platform::db::TField *AddQueryField(platform::db::TDataSet &query, const char *name, platform::db::TFieldType type,
                                    int size, bool visible, int width = 0, const QString &label = QString());

// The name box's text as a new row's field, posted; the row is dropped when that fails.
void AppendText(platform::db::TDataSet &ds, const QString &field, const QString &text);

// The JPEG file chosen in the file dialog (filter: the language file's) into the picture's
// field, posted. Nothing without a current row or when cancelled; a file that is no JPEG
// picture is refused (thrown) and changes nothing.
void LoadPictureFile(QWidget *parent, platform::widgets::TDBJPEGImage &image, const QString &filter);

// Enter in the name box (without Ctrl, which the window's keys take) runs add() -- the same as
// Ctrl+Enter -- and goes no further, so no default button of the window is pressed.
void AddOnEnter(QLineEdit *nameBox, std::function<void()> add);

// Ctrl+1 .. Ctrl+9 are the pages 0 .. 8, Ctrl+0 the tenth page; -1 for any other key.
int DigitPage(int key);

// Moves ds to the first row whose field begins with text, case as typed. The rows are compared
// in memory, so quotes, % and _ are plain characters. False when no row begins so.
bool LocatePrefix(platform::db::TDataSet *ds, const platform::db::TField *field, const QString &text);

// The grid's colour column shows only each row's colour (background and text alike).
void PaintColorColumn(platform::widgets::TDBGrid &grid, const QString &field = QStringLiteral("LineColor"));
// Whether the cell at index shows the colour field.
bool IsColorCell(const platform::widgets::TDBGrid &grid, const QModelIndex &index,
                 const QString &field = QStringLiteral("LineColor"));
// The colour dialog on the current row's colour (white without one); on OK the row goes into
// edit state and takes the colour, the caller posts it (or leaves that to Enter and leaving
// the grid). False when cancelled or there is no row.
bool ChooseRowColor(QWidget *parent, platform::db::TDataSet &ds, const QString &title = QString(),
                    const QString &field = QStringLiteral("LineColor"));

} // namespace kit
