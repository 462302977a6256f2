#include "kit/catalogue/CatalogueData.h"
#include "kit/catalogue/ComponentList.h"
#include "kit/controls/Language.h"
#include "platform/db/Aliases.h"

#include <QDir>

#include "platform/db/Statement.h"

namespace kit {

QString OpenFailureText(const TLanguage &language, const QString &alias)
{
    QString file;
    try {
        file = platform::db::aliasDatabaseFile(alias);
    } catch (const std::exception &) {
    }
    QString text = language.GetMessageText(QStringLiteral("CatOpenErr"));
    if (text == QLatin1String("CatOpenErr"))
        text = QStringLiteral("The catalogue file %1 cannot be opened: it is damaged or is not a catalogue.");
    return text.arg(file.isEmpty() ? alias : QDir::toNativeSeparators(file));
}

using namespace platform::db;

QString MaxNumberSql(const QString &table, const QString &column, int digits)
{
    return QStringLiteral("Select Max(Cast(Trim(%2) As Integer)) From %1 Where Trim(%2) <> '' And "
                          "Length(Trim(%2)) <= %3 And Trim(%2) Not Glob '*[^0-9]*'")
        .arg(table, column)
        .arg(digits);
}

QString NextNumber(const QVariant &maxNumber)
{
    bool ok = false;
    const qint64 n = maxNumber.isNull() ? 0 : maxNumber.toLongLong(&ok);
    return QString::number((ok && n > 0 ? n : 0) + 1);
}

void RunScratch(TQuery &q, const QString &sql, const QVariantList &params)
{
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(sql);
    if (!params.isEmpty()) {
        QList<TParam> &ps = q.Params();
        for (int i = 0; i < ps.size() && i < params.size(); ++i)
            ps[i].SetValue(params[i]);
    }
    q.Open();
}

void TCascade::Run(TSession &session, const QStringList &statements, const QVariant &id)
{
    Run(session, statements, QVariantList{id});
}

void TCascade::Run(TSession &session, const QStringList &statements, const QVariantList &params)
{
    m_open = std::make_unique<TTransaction>(session);
    try {
        for (const QString &sql : statements)
            session.ExecSQL(sql, params);
    } catch (...) {
        m_open.reset();
        throw;
    }
}

void TCascade::Commit()
{
    if (m_open) {
        m_open->Commit();
        m_open.reset();
    }
}

bool TCascade::Delete(TDataSet &ds)
{
    const int before = ds.RecordCount();
    try {
        ds.Delete();
    } catch (...) {
        m_open.reset();
        throw;
    }
    const bool done = !m_open && ds.RecordCount() < before;
    m_open.reset();
    return done;
}

void ReopenListOn(TQuery &list, const std::function<void(const std::function<void()> &)> &reopen, const QString &keyField,
                  const QVariant &id)
{
    reopen([&] {
        list.Close();
        list.Open();
    });
    if (!id.isNull() && !list.IsEmpty())
        list.Locate(keyField, id);
}

void ReopenListHolding(TQuery &list, bool &following, const std::function<void(const std::function<void()> &)> &reopen,
                       const QString &keyField)
{
    const bool was = following;
    following = false;
    try {
        const QVariant id = list.Active() && !list.IsEmpty() ? list.FieldValue(keyField) : QVariant();
        ReopenListOn(list, reopen, keyField, id);
    } catch (...) {
        following = was;
        throw;
    }
    following = was;
}

TListParking::TListParking(TSession *session, QObject *parent, const QString &keyField)
    : m_holder(new TQuery(session, parent))
{
    m_holder->setObjectName(QStringLiteral("ListHolder"));
    m_holder->SQL.Add(QStringLiteral("SELECT NULL AS ") + quoteIdent(keyField));
}

TListParking::~TListParking() { delete m_holder; }

void TListParking::Run(TDataSource &source, TQuery &list, const std::function<void()> &change)
{
    const bool linked = source.DataSet() == &list;
    if (linked) {
        m_holder->Open();
        source.SetDataSet(m_holder);
    }
    try {
        change();
    } catch (...) {
        if (linked)
            source.SetDataSet(&list);
        throw;
    }
    if (linked) {
        source.SetDataSet(&list);
        m_holder->Close();
    }
}

void CloseDataModule(TCascade &cascade, std::unique_ptr<TListParking> &parking, TComponentList &components,
                     platform::db::TSession *&session)
{
    cascade = TCascade();
    parking.reset();
    if (session)
        session->Close();
    components.DeleteDataSets();
    delete session;
    session = nullptr;
}

} // namespace kit
