#pragma once
// Small routines of the audio catalogue: a synthesized key stroke, the combo filled from a
// table on the scratch query, and the sign of a rank.
#include <QString>

class QComboBox;

namespace disc {

// Sends the key to the focused widget as a release, a press and a release.
void PressKey(int key);
// The combo gets firstItem and then the second column of "Select <fields> From <table>
// <condition> order by 2"; the item chosen before stays chosen when the new list is long
// enough, else the first item. Names are plain program text; nothing typed goes into it.
void FillComboFromSQL(const QString &table, const QString &fields, const QString &condition,
                      const QString &firstItem, QComboBox *combo);
// -1, 0 or 1.
int Sign(int value);

} // namespace disc
