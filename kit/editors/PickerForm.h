#pragma once
// The picker window the catalogues share for putting an item into a container: a list of
// owners (film companies, bands) on the left with a name box and two add buttons, the owner's
// titles in a grid on the picker's own query, a filter typed into the grid (prefix of the
// column typed in) and the Select and Exit buttons. What the owners are, what adding and
// selecting do, belongs to the catalogue's subclass.
#include "kit/controls/Guard.h"

#include <QDialog>
#include <QVariant>
#include <QVariantMap>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabBar;

namespace platform::db {
class TDataSource;
class TQuery;
class TSession;
} // namespace platform::db
namespace platform::widgets {
class TDBGrid;
}

namespace kit {

class TLanguage;

// What the label beside a typed title filter shows: the filter between "<" and ">", nothing
// while none is typed.
QString TypedFilterText(const QString &filter);

// The parts of the window that differ between catalogues (texts are the ones before
// translation; names are object names, the language file's keys).
struct TPickerLayout {
    QString Section;             // language section
    QString Separator;           // language list separator
    QString Caption;
    QString ListLabelName, ListLabel;     // above the owner list
    QString TitlesLabelName, TitlesLabel; // above the grid; none with an empty name
    QStringList Tabs;                     // tab bar above the grid; none when empty
    QString FilterLabelName, FilterLabel; // beside the typed filter
    // Where the typed filter and its column are kept; the picker's own members when null.
    QString *TypedFilter = nullptr;
    int *TypedColumn = nullptr;
};

class TPickerForm : public QDialog {
    Q_OBJECT
public:
    TPickerForm(platform::db::TSession *session, const TPickerLayout &layout, QWidget *owner);
    ~TPickerForm() override;

    TLanguage *Language = nullptr;
    QListWidget *lstAuthors = nullptr;
    QLineEdit *eName = nullptr;
    QPushButton *cmdAddAuthor = nullptr, *cmdAddTitle = nullptr, *cmdSelect = nullptr, *cmdExit = nullptr;
    QTabBar *TabControl1 = nullptr; // only with tabs
    platform::widgets::TDBGrid *dbTitles = nullptr;
    platform::db::TQuery *TMPQuery = nullptr;
    platform::db::TDataSource *dsTMP = nullptr;
    QLabel *Label3 = nullptr; // the typed filter as "<text>"

    QString TypedFilter() const { return *m_filter; }
    int TypedColumn() const { return *m_column; }

    virtual void lstAuthorsClick() = 0;
    virtual void cmdAddAuthorClick() = 0;
    virtual void cmdAddTitleClick() = 0;
    virtual void cmdSelectClick() = 0;
    virtual void TabControl1Change() {}
    // One key of the grid's typed filter; true when consumed.
    bool dbTitlesKey(QKeyEvent *e);

    // The chosen owner's key and name (null / empty without one).
    QVariant CurrentKey() const;
    QString CurrentName() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

    // A field of the picker's query (named "TMPQuery" + name for the language file).
    void AddTitleField(const QString &name, int type, int size, bool visible, int width, const QString &label);
    // Fills the owner list from a statement giving name and key, sorted by name.
    void FillList(const QString &sql);
    QListWidgetItem *AddListItem(const QString &name, const QVariant &key);
    QListWidgetItem *FindKey(const QVariant &key) const;
    // The query closed, its SQL and parameters replaced, opened and (when given) located; a
    // typed filter hiding that row is cleared.
    void ReopenTitles(const QString &sql, const QVariantMap &params, const QString &locateField = QString(),
                      const QVariant &locateValue = QVariant());
    // Whether the grid lists the name in its field (letter case ignored).
    bool TitleListed(const QString &field, const QString &name) const;
    // No typed filter any more (the grid shows every row).
    void ClearTypedFilter();
    // The language file, then the user font.
    void Translate(const QString &languageFile, const QFont &font);

    template <class F> void guarded(F &&f) { Guarded(this, std::forward<F>(f)); }

private:
    void build(const TPickerLayout &layout);

    platform::db::TSession *m_session;
    QString m_ownFilter;
    int m_ownColumn = 0;
    int m_rowRead = -1; // the row whose titles the last row change read
    QString *m_filter = &m_ownFilter;
    int *m_column = &m_ownColumn;
};

} // namespace kit
