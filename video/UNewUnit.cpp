#include "video/UNewUnit.h"

#include "kit/Language.h"
#include "platform/core/UiService.h"
#include "platform/db/Db.h"
#include "platform/widgets/DBGrid.h"
#include "video/DataModule.h"
#include "video/Guard.h"
#include "video/UMyVar.h"
#include "video/VideoSql.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace reel {

using namespace platform::db;
using platform::widgets::TDBGrid;

template <class F> void TNewUnitForm::guarded(F &&f) { Guarded(this, std::forward<F>(f)); }

TNewUnitForm::TNewUnitForm(QWidget *owner) : QDialog(owner)
{
    TVDM *dm = G().VDM;
    build();
    if (G().FilmOnlyMode)
        cmdSelect->setEnabled(false);
    m_typedColumn = 0;
    m_typedFilter.clear();
    for (const QVariantList &r :
         SelectRows(*dm->Sess_video, QStringLiteral("Select Name, ID From Company Where \"Type\" = 'c' Order By 1")))
        lstAuthors->addItem(r.value(0).toString());
    lstAuthors->sortItems();
    if (dm->tblComCreator->Active() && !dm->tblComCreator->IsEmpty()) {
        const auto found = lstAuthors->findItems(dm->tblComCreator->FieldValue(QStringLiteral("Name")).toString(), Qt::MatchExactly);
        if (!found.isEmpty())
            lstAuthors->setCurrentItem(found.first());
    }
    if (lstAuthors->count() > 0)
        lstAuthorsClick();
    Language->setLanguageFile(LanguageFile());
    Language->Translate();
    setFont(UserFont(font()));
}

TNewUnitForm::~TNewUnitForm() = default;

void TNewUnitForm::build()
{
    TVDM *dm = G().VDM;
    setObjectName(QStringLiteral("NewUnitForm"));
    setWindowTitle(QStringLiteral("Новый фильм"));
    resize(760, 460);
    Language = new kit::TLanguage(this);
    Language->setObjectName(QStringLiteral("Language"));
    Language->setIniSection(QStringLiteral("VideoNewPos"));
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    auto button = [&](const char *name, const QString &text, std::function<void()> f) {
        auto *b = named(new QPushButton(text, this), name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, f] { guarded(f); });
        return b;
    };

    auto *root = new QHBoxLayout(this);
    auto *left = new QVBoxLayout();
    left->addWidget(named(new QLabel(QStringLiteral("Кинокомпании"), this), "lblCompanies"));
    lstAuthors = named(new QListWidget(this), "lstAuthors");
    lstAuthors->setSortingEnabled(true);
    left->addWidget(lstAuthors, 1);
    eName = named(new QLineEdit(this), "eName");
    eName->setMaxLength(80);
    left->addWidget(eName);
    auto *adds = new QHBoxLayout();
    cmdAddAuthor = button("cmdAddAuthor", QStringLiteral("Добавить"), [this] { cmdAddAuthorClick(); });
    cmdAddTitle = button("cmdAddTitle", QStringLiteral("Добавить"), [this] { cmdAddTitleClick(); });
    cmdAddAuthor->setEnabled(false);
    cmdAddTitle->setEnabled(false);
    adds->addWidget(cmdAddAuthor);
    adds->addWidget(cmdAddTitle);
    left->addLayout(adds);
    root->addLayout(left, 2);

    auto *right = new QVBoxLayout();
    right->addWidget(named(new QLabel(QStringLiteral("Фильмы"), this), "lblFilms"));
    TMPQuery = new TQuery(dm->Sess_video, this);
    TMPQuery->setObjectName(QStringLiteral("TMPQuery"));
    TMPQuery->SQL.Add(QStringLiteral("Select Name, Films.\"Year\", ID, OriginalName From Films Where 0 = 1"));
    auto field = [&](const char *n, TFieldType t, int size, bool visible, int width, const QString &label) {
        TField *f = TMPQuery->AddField(QLatin1String(n), t, size);
        f->setObjectName(QStringLiteral("TMPQuery") + QLatin1String(n));
        f->Visible = visible;
        f->DisplayWidth = width;
        f->DisplayLabel = label;
    };
    field("Name", ftString, 80, true, 30, QStringLiteral("Название"));
    field("OriginalName", ftString, 80, true, 22, QStringLiteral("Название (оригинал)"));
    field("Year", ftInteger, 0, true, 6, QStringLiteral("Год"));
    field("ID", ftInteger, 0, false, 0, QString());
    // The typed filter is compared here, never put into an expression.
    TMPQuery->OnFilterRecord = [this](TDataSet &) {
        TField *f = dbTitles->ColumnField(m_typedColumn);
        return m_typedFilter.isEmpty() || !f || f->Text().startsWith(m_typedFilter);
    };
    TMPQuery->Filtered = true;
    dsTMP = new TDataSource(this);
    dsTMP->setObjectName(QStringLiteral("dsTMP"));
    dsTMP->SetDataSet(TMPQuery);
    dbTitles = named(new TDBGrid(this), "dbTitles");
    dbTitles->SetDataSource(dsTMP);
    dbTitles->MultiSelect = false;
    dbTitles->TitleSortMarking = false;
    dbTitles->IncrementalSearch = false;
    dbTitles->OnDblClick = [this](TDBGrid &) { guarded([&] { cmdSelectClick(); }); };
    dbTitles->installEventFilter(this);
    right->addWidget(dbTitles, 1);
    auto *bottom = new QHBoxLayout();
    bottom->addWidget(named(new QLabel(QStringLiteral("Фильтр"), this), "lblFilter"));
    Label3 = named(new QLabel(QStringLiteral("<>"), this), "Label3");
    bottom->addWidget(Label3, 1);
    cmdSelect = button("cmdSelect", QStringLiteral("Выбрать"), [this] { cmdSelectClick(); });
    cmdExit = button("cmdExit", QStringLiteral("Выход"), [this] { reject(); });
    bottom->addWidget(cmdSelect);
    bottom->addWidget(cmdExit);
    right->addLayout(bottom);
    root->addLayout(right, 3);

    connect(lstAuthors, &QListWidget::itemClicked, this, [this] { guarded([&] { lstAuthorsClick(); }); });
    connect(lstAuthors, &QListWidget::currentRowChanged, this, [this] {
        if (lstAuthors->hasFocus())
            guarded([&] { lstAuthorsClick(); });
    });
    connect(eName, &QLineEdit::textChanged, this, [this](const QString &t) {
        cmdAddAuthor->setEnabled(!t.isEmpty());
        cmdAddTitle->setEnabled(!t.isEmpty());
    });
}

qint64 TNewUnitForm::companyId(const QString &name) const
{
    return G().VDM->Sess_video
        ->SelectValue(QStringLiteral("Select ID From Company Where \"Type\" = 'c' And Name = ? Order By ID"), {name})
        .toLongLong();
}

void TNewUnitForm::reopenFilms(const QVariant &locateId)
{
    QListWidgetItem *item = lstAuthors->currentItem();
    TMPQuery->Close();
    TMPQuery->SQL.Clear();
    TMPQuery->SQL.Add(QStringLiteral(
        "Select Name, Films.\"Year\", ID, OriginalName From Films Where ID in (Select FilmID From Cr_Creator Where "
        "CompanyID in (Select ID From Company Where Name = :company And \"Type\" = 'c')) Order By 1"));
    TMPQuery->ParamByName(QStringLiteral("company")).SetValue(item ? item->text() : QString());
    TMPQuery->Open();
    if (!locateId.isNull())
        TMPQuery->Locate(QStringLiteral("ID"), locateId);
}

void TNewUnitForm::lstAuthorsClick() { reopenFilms(); }

void TNewUnitForm::cmdAddAuthorClick()
{
    const QString name = eName->text();
    const auto found = lstAuthors->findItems(name, Qt::MatchExactly);
    if (found.isEmpty()) {
        TTable *t = G().VDM->tblComCreator;
        t->Append();
        t->FieldByName(QStringLiteral("Name"))->SetValue(name);
        t->Post();
        lstAuthors->addItem(name);
    } else {
        lstAuthors->setCurrentItem(found.first());
        lstAuthorsClick();
    }
    eName->clear();
}

void TNewUnitForm::cmdAddTitleClick()
{
    QListWidgetItem *item = lstAuthors->currentItem();
    if (!item)
        return;
    const QString name = eName->text();
    bool exists = false;
    for (int r = 0; r < TMPQuery->RecordCount() && !exists; ++r)
        exists = TMPQuery->valueAt(r, TMPQuery->FieldByName(QStringLiteral("Name"))).toString().compare(name, Qt::CaseInsensitive)
                 == 0;
    if (!exists) {
        TVDM *dm = G().VDM;
        TSession &s = *dm->Sess_video;
        const qint64 company = companyId(item->text());
        qint64 film = 0;
        {
            TTransaction t(s);
            film = s.InsertSQL(QStringLiteral("Insert Into Films(Name, FilmLength) Values(?, '00:00:00')"), {name});
            s.ExecSQL(QStringLiteral("Insert Into Cr_Creator(CompanyID, FilmID) Values(?, ?)"), {company, film});
            t.Commit();
        }
        if (dm->ContQuery->Active()) {
            dm->ContQuery->Close();
            dm->ContQuery->Open();
        }
        reopenFilms(film);
    }
    eName->clear();
}

void TNewUnitForm::cmdSelectClick()
{
    if (!lstAuthors->currentItem() || !TMPQuery->Active() || TMPQuery->IsEmpty() || !cmdSelect->isEnabled())
        return;
    TVDM *dm = G().VDM;
    TSession &s = *dm->Sess_video;
    const QVariant cassette = dm->tblCassette->FieldValue(QStringLiteral("ID"));
    const QVariant film = TMPQuery->FieldValue(QStringLiteral("ID"));
    if (s.SelectValue(QStringLiteral("Select count(*) From Cr_Films Where ID = ? And FilmID = ?"), {cassette, film}).toInt() > 0) {
        platform::ui().message(this, Language->GetMessageText(QStringLiteral("VMAdd")), platform::MsgIcon::Information,
                               platform::BtnOk, Language->GetMessageText(QStringLiteral("VFAdd")));
        // The caller goes on with the film chosen, which is already there.
        dm->ContQuery->Locate(QStringLiteral("ID;FilmID"), QVariantList{cassette, film});
    } else {
        {
            TTransaction t(s);
            s.ExecSQL(QStringLiteral("Insert Into Cr_Films(ID, FilmID, LabelPos) Values(?, ?, '00:00:00')"), {cassette, film});
            t.Commit();
        }
        dm->ContQuery->Close();
        dm->ContQuery->Open();
        dm->ContQuery->Locate(QStringLiteral("ID;FilmID"), QVariantList{cassette, film});
    }
    m_typedFilter.clear();
    accept();
}

bool TNewUnitForm::dbTitlesKey(QKeyEvent *e)
{
    const int col = dbTitles->currentIndex().isValid() ? dbTitles->currentIndex().column() : 0;
    if (col != m_typedColumn) {
        m_typedColumn = col;
        m_typedFilter.clear();
    }
    switch (e->key()) {
    case Qt::Key_Delete:
        m_typedFilter.clear();
        break;
    case Qt::Key_Backspace:
        m_typedFilter.chop(1);
        break;
    default:
        if (e->text().isEmpty() || e->text().at(0).unicode() < 32 || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        m_typedFilter += e->text();
    }
    TMPQuery->Refilter();
    // The grid stays in the column typed in.
    if (dbTitles->model() && dbTitles->model()->rowCount() > 0)
        dbTitles->setCurrentIndex(dbTitles->model()->index(std::max(0, TMPQuery->RecNo() - 1), m_typedColumn));
    Label3->setText(QLatin1Char('<') + m_typedFilter + QLatin1Char('>'));
    return true;
}

bool TNewUnitForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dbTitles && event->type() == QEvent::KeyPress) {
        bool handled = false;
        guarded([&] { handled = dbTitlesKey(static_cast<QKeyEvent *>(event)); });
        if (handled)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace reel
