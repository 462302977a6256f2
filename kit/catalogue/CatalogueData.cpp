/*
 * Opens a catalogue with a retry loop for a file in use, and shows messages in the user's language
 * with English fallbacks. Also builds the SQL for the next free number, points detail rows at the
 * master's current row, and runs scratch queries. TCascade holds a delete's cascade in one
 * transaction from before-delete through after-delete. CloseDataModule ends the module in a fixed
 * order.
 */
#include "kit/catalogue/CatalogueData.h"
#include "kit/catalogue/ComponentList.h"
#include "kit/controls/Language.h"
#include "platform/db/Aliases.h"
#include "platform/core/UiService.h"

#include <QApplication>
#include <QDir>

#include "platform/db/Statement.h"

namespace kit {

namespace {

// The alias's database file as shown, or the alias when it has none.
QString shownFile(const QString &alias)
{
    // A failure to resolve the alias is swallowed, and the alias itself is shown.
    QString file;
    try {
        file = platform::db::aliasDatabaseFile(alias);
    } catch (const std::exception &) {
    }
    return file.isEmpty() ? alias : QDir::toNativeSeparators(file);
}

QString messageOr(const TLanguage &language, const QString &id, const QString &fallback)
{
    const QString text = language.GetMessageText(id);
    // A text equal to the id, or blank, counts as missing, and the English fallback is used.
    return text == id || text.trimmed().isEmpty() ? fallback : text;
}

} // namespace

QString OpenFailureText(const TLanguage &language, const QString &alias)
{
    return messageOr(language, QStringLiteral("CatOpenErr"),
                     QStringLiteral("The catalogue file %1 cannot be opened: it is damaged or is not a catalogue."))
        .arg(shownFile(alias));
}

QString InUseMessage(const TLanguage &language)
{
    return messageOr(language, QStringLiteral("CatInUse"),
                     QStringLiteral("The catalogue file %1 is in use by another program. Close it there, then press "
                                    "Retry to try again."));
}

bool AskRetryInUse(const TLanguage &language, const QString &file)
{
    const QString text = InUseMessage(language).arg(file);
    return platform::ui().message(nullptr, text, platform::MsgIcon::Warning,
                                  platform::BtnRetry | platform::BtnCancel)
        == platform::BtnRetry;
}

bool OpenCatalogue(const TLanguage &language, const QString &alias, const std::function<void()> &open)
{
    // A lock error asks whether to retry and loops on Retry. Any other database error shows the
    // failure text and returns false. Errors of other types propagate.
    for (;;) {
        try {
            open();
            return true;
        } catch (const platform::db::EDatabaseError &e) {
            if (!e.InUse()) {
                platform::ui().error(nullptr, OpenFailureText(language, alias));
                return false;
            }
        }
        if (!AskRetryInUse(language, shownFile(alias)))
            return false;
    }
}

using namespace platform::db;

QString MaxNumberSql(const QString &table, const QString &column, int digits)
{
    // The Glob excludes every value with a non-digit, and the length bound keeps the cast in
    // integer range. For example, digits 9 accepts " 41 " and rejects "4a" and "1234567890".
    return QStringLiteral("Select Max(Cast(Trim(%2) As Integer)) From %1 Where Trim(%2) <> '' And "
                          "Length(Trim(%2)) <= %3 And Trim(%2) Not Glob '*[^0-9]*'")
        .arg(table, column)
        .arg(digits);
}

QString NextNumber(const QVariant &maxNumber)
{
    bool ok = false;
    // A null, non-numeric, zero or negative maximum gives "1"; 41 gives "42".
    const qint64 n = maxNumber.isNull() ? 0 : maxNumber.toLongLong(&ok);
    return QString::number((ok && n > 0 ? n : 0) + 1);
}

void FollowCurrentRow(TDataSet &master, const QString &keyField, TQuery &details, const QString &detailKey)
{
    // Keys are counted from 1: -1 is no row's.
    const qint64 id = master.Active() && !master.IsEmpty() ? master.FieldValue(keyField).toLongLong() : -1;
    // The override cursor is restored on both the normal and the exception path.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Filter and parameter both take the id. A closed details query is not opened here; it
        // uses these values when it next opens.
        details.Filter = QStringLiteral("%1 = %2").arg(detailKey).arg(id);
        details.ParamByName(detailKey).SetValue(id);
        if (details.Active())
            details.Refresh();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

void RunScratch(TQuery &q, const QString &sql, const QVariantList &params)
{
    // Values are bound by position. Extra values are ignored, and parameters without a value keep
    // the ones they had.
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
    // The transaction stays in m_open until Commit or Delete. A failing statement drops it before
    // the error passes on.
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
        // With no transaction open this does nothing.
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
    // The delete counts as done only when the after-delete Commit cleared m_open and the row count
    // fell. Any transaction still open is dropped.
    const bool done = !m_open && ds.RecordCount() < before;
    m_open.reset();
    return done;
}

void CloseDataModule(TCascade &cascade, TComponentList &components, platform::db::TSession *&session)
{
    // The cascade goes first, while the session still exists. Then the session closes, the
    // datasets are deleted, and the session is deleted last.
    cascade = TCascade();
    if (session)
        session->Close();
    components.DeleteDataSets();
    delete session;
    session = nullptr;
}

} // namespace kit
