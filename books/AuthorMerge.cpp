#include "books/AuthorMerge.h"

#include "books/DataModule.h"
#include "books/Globals.h"
#include "kit/FormTexts.h"
#include "kit/Guard.h"
#include "kit/Language.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>

#include <QStringList>

#include <stdexcept>

namespace leaf {

using namespace platform::db;

void MergeAuthors(TSession &session, qint64 from, qint64 to, bool emptyOnly)
{
    if (from == 0 || to == 0 || from == to)
        throw std::invalid_argument("an author is merged into another one");
    if (session.SelectValue(QStringLiteral("Select Count(*) From Authors Where ID In (?, ?)"), {from, to}).toInt() != 2)
        throw EDatabaseError("author not found");
    TTransaction t(session);
    // A link both authors have: the target keeps its own, marked main when either was.
    session.ExecSQL(QStringLiteral(
                        "Update Cr_Authors Set Main = 1 Where AuthorID = ? And Coalesce(Main, 0) = 0 And Exists "
                        "(Select 1 From Cr_Authors f Where f.AuthorID = ? And f.ID = Cr_Authors.ID "
                        "And f.Type = Cr_Authors.Type And f.Main = 1)"),
                    {to, from});
    session.ExecSQL(QStringLiteral("Delete From Cr_Authors Where AuthorID = ? And Exists "
                                   "(Select 1 From Cr_Authors t Where t.AuthorID = ? And t.ID = Cr_Authors.ID "
                                   "And t.Type = Cr_Authors.Type)"),
                    {from, to});
    session.ExecSQL(QStringLiteral("Update Cr_Authors Set AuthorID = ? Where AuthorID = ?"), {to, from});
    session.ExecSQL(QStringLiteral("Update AuthImg Set AuthorID = ? Where AuthorID = ?"), {to, from});
    session.ExecSQL(QStringLiteral("Update URLS Set ParentID = ? Where Type = 'a' And ParentID = ?"), {to, from});
    static const QStringList fields = {QStringLiteral("FullName"), QStringLiteral("ShortName"),
                                       QStringLiteral("BirthDay"), QStringLiteral("DeadDay"),
                                       QStringLiteral("Info"), QStringLiteral("LangID"), QStringLiteral("Email")};
    for (const QString &f : fields) {
        // Field names are fixed above, never outside input.
        const QString keep = emptyOnly ? QStringLiteral(" And (\"%1\" Is Null Or \"%1\" = '')").arg(f) : QString();
        session.ExecSQL(QStringLiteral("Update Authors Set \"%1\" = (Select \"%1\" From Authors Where ID = ?) Where ID = ?")
                                .arg(f) + keep,
                        {from, to});
    }
    // The source's own row stays as it was: nothing points at it any more.
    t.Commit();
}

TfrmAuthorMerge::TfrmAuthorMerge(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmAuthorMerge"));
    setWindowTitle(QStringLiteral("Объединение авторов"));
    const kit::TFormTexts texts = kit::AttachFormTexts(this, {QStringLiteral("AuthorMerge"), LanguageFile(), QString()});
    Language = texts.Language;
    auto *grid = new QGridLayout(this);
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    Label1 = named(new QLabel(QStringLiteral("Перенести информацию по автору"), this), "Label1");
    cbAuthorFrom = named(new QComboBox(this), "cbAuthorFrom");
    Label2 = named(new QLabel(QStringLiteral("автору"), this), "Label2");
    cbAuthorTo = named(new QComboBox(this), "cbAuthorTo");
    chkEmptyOnly = named(new QCheckBox(QStringLiteral("Переносить только в пустые поля"), this), "chkEmptyOnly");
    Button1 = named(new QPushButton(QStringLiteral("Выполнить"), this), "Button1");
    Button2 = named(new QPushButton(QStringLiteral("Отмена"), this), "Button2");
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(cbAuthorFrom, 1, 0, 1, 2);
    grid->addWidget(Label2, 2, 0, 1, 2);
    grid->addWidget(cbAuthorTo, 3, 0, 1, 2);
    grid->addWidget(chkEmptyOnly, 4, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    grid->addLayout(buttons, 5, 0, 1, 2);
    cbAuthorFrom->setMinimumWidth(320);
    for (QComboBox *cb : {cbAuthorFrom, cbAuthorTo}) {
        cb->addItem(QString(), 0);
        QSqlQuery q(G().BDM->Sess_book->database());
        if (q.exec(QStringLiteral("Select ID, ShortName From Authors Order By ") + dictionaryOrder(QStringLiteral("ShortName"))))
            while (q.next())
                cb->addItem(q.value(1).toString(), q.value(0));
    }
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    kit::TranslateForm(this, Language);
    if (owner)
        setFont(owner->font());
}

void TfrmAuthorMerge::Button1Click()
{
    const qint64 from = cbAuthorFrom->currentData().toLongLong();
    const qint64 to = cbAuthorTo->currentData().toLongLong();
    if (from == 0 || to == 0 || from == to)
        return; // nothing to merge: the dialog stays open
    TBDM *dm = G().BDM;
    if (!kit::Guarded(this, [&] { MergeAuthors(*dm->Sess_book, from, to, chkEmptyOnly->isChecked()); }))
        return;
    if (dm->tblAuthor->Active()) {
        dm->tblAuthor->Refresh();
        dm->tblAuthor->Locate(QStringLiteral("ID"), to);
    }
    accept();
}

} // namespace leaf
