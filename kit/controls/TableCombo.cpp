/*
 * Builds a SELECT from checked field and table names, runs it with bound parameters and refills a
 * combo box from the second column behind a fixed first item. Names are validated and quoted
 * before they reach the SQL. Database errors become std::runtime_error carrying the table name.
 * The combo is touched only after every row has been read, so a failure leaves it unchanged.
 */
#include "kit/controls/TableCombo.h"

#include "platform/db/Collation.h"
#include "platform/db/DataSetTypes.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"

#include <QComboBox>
#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

namespace kit {

namespace {

QString plainName(const QString &text, const char *what)
{
    // The first character must be a letter or underscore, so text such as "a b" or "x;--" throws
    // instead of reaching the SQL.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*$"));
    const QString name = text.trimmed();
    if (!plain.match(name).hasMatch())
        throw std::invalid_argument(QStringLiteral("not a %1 name: \"%2\"")
                                        .arg(QLatin1String(what), name).toStdString());
    return name;
}

} // namespace

void FillComboFromTable(const QSqlDatabase &db, const QString &table, const QString &fields,
                        const QString &whereClause, const QString &firstItem, QComboBox *combo,
                        const QVariantList &params)
{
    QStringList quotedFields;
    for (const QString &f : fields.split(QLatin1Char(',')))
        quotedFields << platform::db::quoteIdent(plainName(f, "field"));
    // The second field is the one read into the items, so a single field cannot be used.
    if (quotedFields.size() < 2)
        throw std::invalid_argument("the field list needs at least two fields");
    QString tableName = plainName(table, "table");
    const qsizetype dot = tableName.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        tableName.truncate(dot); // "Genre.DB" names the table Genre

    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(quotedFields.join(QLatin1String(", ")),
                                                         platform::db::quoteIdent(tableName));
    if (!whereClause.trimmed().isEmpty())
        sql += QLatin1Char(' ') + whereClause.trimmed();
    // Sorting by position 2 orders the rows by the very column that is shown.
    sql += QStringLiteral(" ORDER BY ") + platform::db::dictionaryOrder(QStringLiteral("2"));
    QStringList items{firstItem};
    try {
        for (const QVariantList &row : platform::db::SelectRows(db, sql, params))
            items << row.value(1).toString();
    } catch (const platform::db::EDatabaseError &e) {
        throw std::runtime_error(QStringLiteral("%1: %2").arg(table, e.message()).toStdString());
    }

    // An empty combo (index -1) counts as index 0. Example: index 5 before and 3 items after gives
    // 0.
    const int index = std::max(combo->currentIndex(), 0);
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(index < combo->count() ? index : 0);
}

} // namespace kit
