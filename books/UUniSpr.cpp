/*
 * Shows one data source's rows in an editable grid, with a navigator and a close button. Texts and
 * navigator hints come from the UniSpr section of the language file. ShowList creates a dialog on
 * the stack and runs it modally. It then puts the dataset back into browse mode, so a pending edit
 * is not left open.
 */
#include "books/UUniSpr.h"

#include "books/Globals.h"
#include "kit/controls/Language.h"
#include "platform/db/Db.h"
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace leaf {

TfrmUniSpr::TfrmUniSpr(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmUniSpr"));
    resize(605, 277);
    Language1 = new kit::TLanguage(this);
    Language1->setObjectName(QStringLiteral("Language1"));
    Language1->setIniSection(QStringLiteral("UniSpr"));
    Language1->setSeparator(QStringLiteral(","));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    DBGridEh1 = new platform::widgets::TDBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // The grid is editable with single-row selection, so rows are changed in place and moved
    // through with the navigator.
    DBGridEh1->SetReadOnly(false);
    DBGridEh1->MultiSelect = false;
    DBGridEh1->SetAutoFitColWidths(true);
    DBGridEh1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    v->addWidget(DBGridEh1, 1);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 4);
    DBNavigator1 = new platform::widgets::TDBNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    SpeedButton1 = new QPushButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setFlat(true);
    bar->addWidget(DBNavigator1);
    bar->addStretch(1);
    bar->addWidget(SpeedButton1);
    v->addLayout(bar);
    connect(SpeedButton1, &QPushButton::clicked, this, &QDialog::close);

    Language1->setLanguageFile(LanguageFile());
    Language1->Translate();
    // The navigator hints are one message, NavHints, which SplitLines turns into a list.
    DBNavigator1->SetHints(Language1->SplitLines(Language1->GetMessageText(QStringLiteral("NavHints"))));
    if (owner)
        setFont(owner->font());
    // Centres the window on the available screen area. Example: a 605x277 window on a 1920x1040
    // area has its rect centre at (302,138), so the window is moved to (658,382).
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void TfrmUniSpr::SetDataSource(platform::db::TDataSource *source)
{
    DBNavigator1->SetDataSource(source);
    DBGridEh1->SetDataSource(source);
}

void TfrmUniSpr::ShowList(QWidget *owner, const QString &caption, platform::db::TDataSource *source)
{
    // The dialog is a local object, so it is destroyed when ShowList returns.
    TfrmUniSpr f(owner);
    f.setWindowTitle(caption);
    f.SetDataSource(source);
    f.exec();
    // Nothing typed is lost when the window is closed in the middle of an edit.
    if (platform::db::TDataSet *ds = source ? source->DataSet() : nullptr)
        if (ds->Active())
            ds->CheckBrowseMode();
}

} // namespace leaf
