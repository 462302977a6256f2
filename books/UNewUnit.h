#pragma once
// Adding works to a book: pick an author, see and filter the author's works, add a missing
// author or work on the spot, and choose one work, which is linked to the current book.
#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabBar;
class QKeyEvent;

namespace kit {
class TLanguage;
class TMX_FormCaption;
} // namespace kit
namespace platform::db {
class TQuery;
class TDataSource;
} // namespace platform::db
namespace platform::widgets {
class TDBGrid;
}

namespace leaf {

class TNewUnitForm : public QDialog {
    Q_OBJECT
public:
    explicit TNewUnitForm(QWidget *owner = nullptr);
    ~TNewUnitForm() override;

    kit::TLanguage *Language = nullptr;
    kit::TMX_FormCaption *FormCaption1 = nullptr;
    QListWidget *lstAuthors = nullptr;
    QTabBar *TabControl1 = nullptr;
    QLineEdit *eName = nullptr;
    QPushButton *cmdAddAuthor = nullptr, *cmdAddTitle = nullptr, *cmdSelect = nullptr, *cmdExit = nullptr;
    QLabel *Label3 = nullptr;
    platform::widgets::TDBGrid *dbTitles = nullptr;
    platform::db::TQuery *TMPQuery = nullptr;
    platform::db::TDataSource *dsTitles = nullptr;

    qint64 AuthorID() const { return m_authorId; }
    int AuthorLanguage() const { return m_authorLang; }
    QString FilterText() const { return m_filterText; }
    QString SearchText() const { return m_searchText; }

    // The chosen author's works in the grid (the first entry is chosen when none is).
    void ApplyAuthor();
    void TabControl1Change(int index);
    void cmdAddAuthorClick();
    // Adds the typed work (with its author link) in one transaction unless the author has it.
    void cmdAddTitleClick();
    // Links the chosen work to the book and closes with OK.
    void cmdSelectClick();
    // Ready for the next work of the editor's loop.
    void Restart();
    // One key of the works grid's filter (text and column as typed).
    bool FilterKey(QKeyEvent *e);
    // One key of the author list's incremental search; true when consumed.
    bool SearchKey(QKeyEvent *e);

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void loadList(const QList<QPair<QString, qint64>> &names);
    void applyFilter();
    QListWidgetItem *findById(qint64 id) const;
    template <class F> void guarded(F &&f);

    QList<QPair<QString, qint64>> m_all, m_book;
    QString m_searchText, m_filterText;
    int m_filterColumn = 0;
    qint64 m_authorId = 0;
    int m_rowRead = -1; // the row whose works the last row change read
    int m_authorLang = 0;
};

} // namespace leaf
