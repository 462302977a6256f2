#pragma once
// The authors of a book or of a work, chosen on a check list of every author.
#include <QDialog>
#include <QList>
#include <QVariant>

#include <functional>
#include <set>

class QPushButton;

namespace kit {
class TLanguage;
}
namespace platform::widgets {
class TCheckList;
class TDBGrid;
} // namespace platform::widgets

namespace leaf {

// What the authors and translators dialogs share: the check list above "Save" (default) and
// "Cancel"; onSave runs with its errors shown.
void BuildCheckListDialog(QDialog *dialog, platform::widgets::TCheckList *&list, const char *listName,
                          QPushButton *&save, QPushButton *&cancel, std::function<void()> onSave);
// One entry per row of (ID, name), each keeping its record id, checked when chosen; sorted.
void FillCheckList(platform::widgets::TCheckList *list, const QList<QVariantList> &rows, const std::set<qint64> &chosen);
// An authors grid (AuthorName, Main) of the given width, in the book and the work editors: the
// name takes all but the mark's room.
void FitAuthorColumn(platform::widgets::TDBGrid *grid, int gridWidth);

class TEdAuthorForm : public QDialog {
    Q_OBJECT
public:
    // Edits the authors of itemId: a book's with AuthorsOfBook, else a work's.
    explicit TEdAuthorForm(int itemId, QWidget *owner = nullptr);

    kit::TLanguage *Language = nullptr;
    platform::widgets::TCheckList *AList = nullptr;
    QPushButton *cmdSave = nullptr, *cmdCancel = nullptr;

    // Writes the checked authors in one transaction and closes with OK.
    void cmdSaveClick();

private:
    void build();
    int m_itemId;              // the book or work
    std::set<qint64> m_chosen; // the authors linked when the dialog opened
};

} // namespace leaf
