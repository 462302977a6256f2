#pragma once
// The universal list: the rows of any one data source in a grid with a navigator, for small
// lists that have no page of their own (an author's web links, an author's photos).
#include <QDialog>

class QPushButton;

namespace kit {
class TLanguage;
}
namespace platform::db {
class TDataSource;
}
namespace platform::widgets {
class TDBGrid;
class TDBNavigator;
} // namespace platform::widgets

namespace leaf {

class TfrmUniSpr : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUniSpr(QWidget *owner = nullptr);

    kit::TLanguage *Language1 = nullptr;
    platform::widgets::TDBGrid *DBGridEh1 = nullptr;
    platform::widgets::TDBNavigator *DBNavigator1 = nullptr;
    QPushButton *SpeedButton1 = nullptr;

    // Grid and navigator on the same rows.
    void SetDataSource(platform::db::TDataSource *source);

    // Caption, rows and modal run in one call (the window is the caller's to free).
    static void ShowList(QWidget *owner, const QString &caption, platform::db::TDataSource *source);
};

} // namespace leaf
