#pragma once
// What a text typed into a control or grid cell means for its field, before it is written: the
// reason (from the language file) why it cannot be stored, so that nothing partial is written
// and the typed text stays for the user to mend.
#include <QString>

namespace platform::db {
class TField;
}

namespace platform::widgets {

// Empty when the field can hold the text; otherwise the message: not a number, not a whole
// number, a number the field cannot hold, not a time of day, a text longer than the field or with
// a null character in it (see textWidthProblem).
QString typedTextProblem(const platform::db::TField *field, const QString &text);

// Empty when the text reads as a number (a whole one when whole is set); otherwise the message.
// An empty text is no number and no problem either.
QString numberTextProblem(const QString &text, bool whole);

// Empty when a text fits width characters (0: any length) and holds no null character;
// otherwise the message that names the width or the null character. A text longer than its
// field is refused, never stored cut.
QString textWidthProblem(int width, const QString &text);

// The characters a text field holds; 0 for any other field, or none.
int textWidth(const platform::db::TField *field);

// A time of day as a box shows it ("1:05", "01:05:30"; an input mask's blanks and separators
// alone are no time): the text the field is given, empty for none.
QString timeText(const QString &text);

} // namespace platform::widgets
