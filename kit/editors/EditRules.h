#pragma once
// Small rules that the card editors of every catalogue share: adding a typed value to the list
// behind a lookup box or lookup column, and the boxes whose typed text is checked before it is
// stored.
#include "platform/widgets/DBControls.h"
#include "platform/widgets/DBGrid.h"

#include <QLineEdit>
#include <QVariant>

#include <functional>
#include <optional>

namespace kit {

class TLanguage;

// The question of message "AddSQ" (a format with the typed text) in the language of lang.
QString AddQuestion(const TLanguage *lang, const QString &text);

// A name typed to be added to a list, without its surrounding blanks. A name of blanks only is
// refused and the user told so ("BlankName"); an empty text is refused without a word; a name
// longer than the field it goes into (into, or width characters) is refused with the width.
// Empty when nothing is to be added.
QString NameToAdd(QWidget *parent, const TLanguage *lang, const QString &typed, int width = 0);
QString NameToAdd(QWidget *parent, const TLanguage *lang, const QString &typed, const platform::db::TField *into);

// A lookup box's handler for a text not in its list, behind the same check: a name of blanks
// only is refused (told), any other goes to inner without its surrounding blanks, and the box
// then takes the row inner added.
platform::widgets::TDBLookupComboBox::NotInListHandler
RefusingBlankNames(platform::widgets::TDBLookupComboBox::NotInListHandler inner, const TLanguage *lang);

// Lookup box: a blank text or one longer than the list field adds nothing (told when it is blanks only, see NameToAdd); when
// ask() is true the "AddSQ" question is put and any answer but Yes drops the text; otherwise (or
// after Yes) a row with the list field set to the text without its surrounding blanks is
// appended to the list and posted, and the box takes it.
platform::widgets::TDBLookupComboBox::NotInListHandler AddToListBox(std::function<bool()> ask, const TLanguage *lang);

// Lookup column of a grid: the same rule against the column field's lookup dataset. A refusal
// (a blank text, told as NameToAdd tells it, or an answer other than Yes) runs onRefuse, e.g.
// to cancel the row being edited.
using TColumnNotInList = std::function<void(platform::widgets::TDBGrid &, platform::widgets::TGridColumn &,
                                            const QString &, bool &)>;
TColumnNotInList AddToListColumn(std::function<bool()> ask, const TLanguage *lang,
                                 std::function<void(platform::widgets::TDBGrid &)> onRefuse = {});

// The container's name after an item was put into it (a cassette's film, a disc's song): an
// empty name with addEmpty set takes the item's name without a question; otherwise, with
// addQuery set, ask() decides: yes gives "name/item" (the name trimmed) or the item's name when
// the name is empty. nullopt: unchanged.
std::optional<QString> NameAfterAdd(const QString &name, const QString &item, bool addEmpty, bool addQuery,
                                    const std::function<bool()> &ask);
// The same for a name field of width characters: a name that would not fit is not offered
// (nothing is asked); the user is told and the name stays as it was.
std::optional<QString> NameAfterAdd(QWidget *parent, const TLanguage *lang, const QString &name, const QString &item,
                                    int width, bool addEmpty, bool addQuery, const std::function<bool()> &ask);

// Boxes whose text must read as something before it is stored: empty when the text is
// acceptable, otherwise the reason.
using TTextRule = std::function<QString(const QString &text)>;
// A number kept in a text field (a year): empty or a whole number.
QString WholeNumberProblem(const QString &text);
// A duration: hours:minutes:seconds ("1:35:00"), hours:minutes ("1:35") or whole minutes ("95");
// empty is none. The reason is the language's "BadDuration".
QString DurationProblem(const TLanguage *lang, const QString &text);
// Gives a box its rule: a text the user typed and the rule refuses is not written; leaving the
// box tells the reason, the text stays for mending, and a save stops at it (StoppingBox).
void SetTextRule(platform::widgets::TDBEdit *box, TTextRule rule);
// Before a save: the boxes of window, in creation order, whose typed text their field cannot
// hold or their rule refuses (a value stored before is not checked). The first one's page is
// shown and it takes the focus; the result names them all, each with its reason (the
// language's "NotSaved" with the first box's caption and reason, the others on lines of their
// own). Empty when every box may be stored. Without lang the window's own language is used.
QString StoppingBox(QWidget *window, const TLanguage *lang = nullptr);

} // namespace kit
