#pragma once
// Putting a film on the current cassette: pick a film company, then one of its films; a missing
// company or film is created from the name box. In film-only mode (from the reference lists)
// it only creates companies and films.
#include <QDialog>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kit {
class TLanguage;
}
namespace platform::db {
class TQuery;
class TDataSource;
} // namespace platform::db
namespace platform::widgets {
class TDBGrid;
}

namespace reel {

class TNewUnitForm : public QDialog {
    Q_OBJECT
public:
    explicit TNewUnitForm(QWidget *owner = nullptr);
    ~TNewUnitForm() override;

    kit::TLanguage *Language = nullptr;
    QListWidget *lstAuthors = nullptr;
    platform::widgets::TDBGrid *dbTitles = nullptr;
    platform::db::TQuery *TMPQuery = nullptr;
    platform::db::TDataSource *dsTMP = nullptr;
    QLineEdit *eName = nullptr;
    QPushButton *cmdAddAuthor = nullptr, *cmdAddTitle = nullptr, *cmdSelect = nullptr, *cmdExit = nullptr;
    QLabel *Label3 = nullptr;

    QString TypedFilter() const { return m_typedFilter; }

    void lstAuthorsClick();
    void cmdAddAuthorClick();
    void cmdAddTitleClick();
    void cmdSelectClick();
    // One key of the film grid's typed filter; true when consumed.
    bool dbTitlesKey(QKeyEvent *e);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    qint64 companyId(const QString &name) const;
    void reopenFilms(const QVariant &locateId = QVariant());
    template <class F> void guarded(F &&f);
    QString m_typedFilter;
    int m_typedColumn = 0;
};

} // namespace reel
