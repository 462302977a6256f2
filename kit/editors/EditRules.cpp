/*
 * Implements the add-to-list handlers for lookup boxes and grid columns, the container-name rule
 * and the typed-text rules checked before a save. Every name typed for adding passes NameToAdd
 * first, which trims it and refuses a blank or overlong name. RefusingBlankNames puts that check
 * in front of a box's own add handler and points the box at the added row when trimming changed
 * the text. AddToListColumn appends to the column field's lookup dataset itself. StoppingBox walks
 * a window's boxes, names every refusal in one message and focuses the first.
 */
#include "kit/editors/EditRules.h"

#include "kit/controls/Language.h"
#include "platform/core/UiService.h"
#include "platform/widgets/PageForward.h"
#include "platform/widgets/TypedText.h"

#include <QRegularExpression>

namespace kit {

using namespace platform::db;
using platform::widgets::TDBGrid;
using platform::widgets::TGridColumn;

// Example: name "Tape 1 ", item "Film", addQuery set and ask() true gives "Tape 1/Film". An empty
// name with addEmpty set gives "Film" and ask is never called.
std::optional<QString> NameAfterAdd(const QString &name, const QString &item, bool addEmpty, bool addQuery,
                                    const std::function<bool()> &ask)
{
    if (name.isEmpty() && addEmpty)
        return item;
    // ask runs only when addQuery is set; a null ask counts as a no.
    if (!addQuery || !ask || !ask())
        return std::nullopt;
    return name.isEmpty() ? item : name.trimmed() + QLatin1Char('/') + item;
}

std::optional<QString> NameAfterAdd(QWidget *parent, const TLanguage *lang, const QString &name, const QString &item,
                                    int width, bool addEmpty, bool addQuery, const std::function<bool()> &ask)
{
    // The width is checked only when a change could be offered, and it is checked before ask, so
    // the user is never asked about a name that cannot fit. Example: width 10, name "Tape", item
    // "Film A" gives "Tape/Film A", which is 11 characters, so the user is told and the name
    // stays.
    const bool offered = (name.isEmpty() && addEmpty) || addQuery;
    const QString composed = name.isEmpty() ? item : name.trimmed() + QLatin1Char('/') + item;
    // A width of zero or less turns the check off.
    if (offered && width > 0 && composed.size() > width) {
        const QString fmt = lang ? lang->GetMessageText(QStringLiteral("NameNoRoom"))
                                 : QStringLiteral("The name with \"%1\" added would be %2 characters long; it holds %3. "
                                                  "It is left as it was.");
        platform::ui().info(parent, fmt.arg(item).arg(composed.size()).arg(width));
        return std::nullopt;
    }
    return NameAfterAdd(name, item, addEmpty, addQuery, ask);
}

QString AddQuestion(const TLanguage *lang, const QString &text)
{
    const QString fmt = lang ? lang->GetMessageText(QStringLiteral("AddSQ")) : QStringLiteral("%1?");
    // A translation without %1 gets the text appended after a space, so the question always
    // carries it. Example: "Add" with "Sony" gives "Add Sony".
    return fmt.contains(QLatin1String("%1")) ? fmt.arg(text) : fmt + QLatin1Char(' ') + text;
}

QString NameToAdd(QWidget *parent, const TLanguage *lang, const QString &typed, int width)
{
    const QString name = typed.trimmed();
    // Only a non-empty text of blanks is told. An empty typed text is refused silently, because
    // name is then empty as well.
    if (name.isEmpty() && !typed.isEmpty())
        platform::ui().info(parent, lang ? lang->GetMessageText(QStringLiteral("BlankName"))
                                         : QStringLiteral("A name cannot consist of blanks only."));
    if (const QString problem = platform::widgets::textWidthProblem(width, name); !problem.isEmpty()) {
        platform::ui().error(parent, problem);
        return QString();
    }
    return name;
}

QString NameToAdd(QWidget *parent, const TLanguage *lang, const QString &typed, const TField *into)
{
    return NameToAdd(parent, lang, typed, platform::widgets::textWidth(into));
}

platform::widgets::TDBLookupComboBox::NotInListHandler
RefusingBlankNames(platform::widgets::TDBLookupComboBox::NotInListHandler inner, const TLanguage *lang)
{
    using platform::widgets::TDBLookupComboBox;
    // recheck is cleared first, so every early return tells the box not to look the text up again.
    return [inner = std::move(inner), lang](TDBLookupComboBox &box, const QString &text, bool &recheck) {
        recheck = false;
        TDataSet *list = box.ListSource() ? box.ListSource()->DataSet() : nullptr;
        const QString name = NameToAdd(&box, lang, text, list ? list->FindField(box.ListField) : nullptr);
        if (name.isEmpty() || !inner)
            return;
        // A listed name typed with blanks around it is that name, not a new one.
        if (const int listed = box.findText(name, Qt::MatchFixedString); listed >= 0) {
            box.SetKeyValue(box.itemData(listed));
            return;
        }
        inner(box, name, recheck);
        // When inner added nothing, or the text had no surrounding blanks, the box's own recheck
        // finds the row.
        if (!recheck || name == text)
            return;
        // The box would look up the text as typed; the row added holds the name without its
        // blanks, so the box is given the new row's key itself.
        if (!list)
            return;
        // The list's current row is taken as the one inner just added. The list is refreshed
        // before its key is set, and recheck is cleared so the untrimmed text is not looked up.
        const QVariant key = list->FieldValue(box.KeyField);
        box.refreshList();
        box.SetKeyValue(key);
        recheck = false;
    };
}

platform::widgets::TDBLookupComboBox::NotInListHandler AddToListBox(std::function<bool()> ask, const TLanguage *lang)
{
    return RefusingBlankNames(platform::widgets::TDBLookupComboBox::addToList(std::move(ask),
                                                          [lang](const QString &t) { return AddQuestion(lang, t); }),
                              lang);
}

TColumnNotInList AddToListColumn(std::function<bool()> ask, const TLanguage *lang,
                                 std::function<void(TDBGrid &)> onRefuse)
{
    return [ask = std::move(ask), lang, onRefuse = std::move(onRefuse)](TDBGrid &grid, TGridColumn &column,
                                                                          const QString &typed, bool &recheck) {
        // Only a refused name or an answer other than Yes runs onRefuse. A missing or unopenable
        // list returns without it.
        recheck = false;
        auto refuse = [&] {
            if (onRefuse)
                onRefuse(grid);
        };
        TDataSet *ds = grid.DataSet();
        TField *f = ds ? ds->FindField(column.FieldName) : nullptr;
        TDataSet *list = f ? f->LookupDataSet : nullptr;
        // The width limit comes from the lookup dataset's result field, the field the text is
        // written into.
        const QString text = NameToAdd(&grid, lang, typed, list ? list->FindField(f->LookupResultField) : nullptr);
        if (text.isEmpty()) {
            refuse();
            return;
        }
        if (ask && ask()
            && platform::ui().message(&grid, AddQuestion(lang, text), platform::MsgIcon::Information,
                                      platform::BtnYes | platform::BtnNo)
                   != platform::BtnYes) {
            refuse();
            return;
        }
        if (!list || !list->OpenIfWaiting())
            return;
        list->Append();
        // A failed post cancels the appended row so the list is not left inserting, and the error
        // goes on to the caller.
        try {
            list->FieldByName(f->LookupResultField)->setAsString(text);
            list->Post();
        } catch (...) {
            list->Cancel();
            throw;
        }
        // recheck makes the grid look up the text again, and it now finds the posted row.
        recheck = true;
    };
}

// --- boxes with a rule ------------------------------------------------------------------------

QString WholeNumberProblem(const QString &text) { return platform::widgets::numberTextProblem(text, true); }

QString DurationProblem(const TLanguage *lang, const QString &text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return QString();
    // One to three digits lead, and minutes and seconds run from 00 to 59: "95", "1:35" and
    // "1:35:00" pass; "1:75" and "1000" fail.
    static const QRegularExpression duration(QStringLiteral("^(\\d{1,3}|\\d{1,3}:[0-5]\\d|\\d{1,3}:[0-5]\\d:[0-5]\\d)$"));
    if (duration.match(s).hasMatch())
        return QString();
    // An empty text, or one equal to its own key, is taken as untranslated and the built-in
    // English is used instead.
    const QString fmt = lang ? lang->GetMessageText(QStringLiteral("BadDuration")) : QString();
    return (fmt.isEmpty() || fmt == QLatin1String("BadDuration")
                ? QStringLiteral("\"%1\" is not a duration: type hours:minutes:seconds (1:35:00), hours:minutes (1:35) "
                                 "or minutes (95).")
                : fmt)
        .arg(s);
}

void SetTextRule(platform::widgets::TDBEdit *box, TTextRule rule) { box->Rule = std::move(rule); }

QString StoppingBox(QWidget *window, const TLanguage *lang)
{
    // Without lang, the first TLanguage found among the window's children is used.
    if (!lang)
        lang = window->findChild<TLanguage *>();
    QWidget *first = nullptr;
    QString message;
    for (QWidget *box : window->findChildren<QWidget *>()) {
        // Hidden and disabled boxes never stop a save.
        if (box->isHidden() || !box->isEnabled())
            continue;
        const QString problem = platform::widgets::typedProblemOf(box);
        if (problem.isEmpty())
            continue;
        QString name = platform::widgets::boxCaption(box);
        if (name.isEmpty())
            name = box->objectName();
        // Every box that stops the save is named at once; the first is shown, for mending.
        if (!first) {
            first = box;
            const QString fmt = lang ? lang->GetMessageText(QStringLiteral("NotSaved")) : QString();
            message = (fmt.isEmpty() || fmt == QLatin1String("NotSaved") ? QStringLiteral("Not saved. %1: %2") : fmt)
                          .arg(name, problem);
        } else {
            message += QLatin1Char('\n') + name + QStringLiteral(": ") + problem;
        }
    }
    // The page holding the first box is brought forward before it takes the focus, so the focused
    // box is visible.
    if (first) {
        platform::widgets::refusalsToldBySave();
        platform::widgets::BringPageForward(first);
        first->setFocus();
    }
    return message;
}

} // namespace kit
