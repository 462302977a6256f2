#pragma once
// A combo box filled from a table, for the reference lists of filters and editors.
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

class QComboBox;

namespace kit {

// Fills the combo with the second column of
// "SELECT <fields> FROM <table> <whereClause> ORDER BY 2" on db, in dictionary order: firstItem,
// then one item per row. The item chosen before stays chosen when the new list is long enough
// (no choice counts as the first item). fields and table are plain names (letters, digits, "_",
// "."), at least two fields separated by ","; both are quoted. whereClause is program text
// (never user input) whose values come from params, bound in order.
// Throws std::invalid_argument for a name that is not plain, std::runtime_error when the query
// fails; the combo is left as it was then.
void FillComboFromTable(const QSqlDatabase &db, const QString &table, const QString &fields,
                        const QString &whereClause, const QString &firstItem, QComboBox *combo,
                        const QVariantList &params = {});

} // namespace kit
