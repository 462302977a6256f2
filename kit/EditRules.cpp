/*
 * Helpers that let a lookup combo box or grid column add text the user typed to its lookup list.
 * NameAfterAdd works out a container's name after an item is chosen, and AddQuestion builds the
 * question shown first. The two AddTo functions wrap these into not-in-list handlers.
 * ReturnDateForState picks a return date.
 */
#include "kit/EditRules.h"

#include "kit/Language.h"
#include "platform/core/UiService.h"

namespace kit {

using namespace platform::db;
using platform::widgets::TDBGrid;
using platform::widgets::TGridColumn;

// An empty name with addEmpty takes the item without asking. Otherwise it asks only when addQuery
// is set and ask exists; on "yes" the item goes after a slash behind the trimmed name, so " Films
// " and "Alien" give "Films/Alien".
std::optional<QString> NameAfterAdd(const QString &name, const QString &item, bool addEmpty, bool addQuery,
                                    const std::function<bool()> &ask)
{
    if (name.isEmpty() && addEmpty)
        return item;
    if (!addQuery || !ask || !ask())
        return std::nullopt;
    return name.isEmpty() ? item : name.trimmed() + QLatin1Char('/') + item;
}

QString AddQuestion(const TLanguage *lang, const QString &text)
{
    const QString fmt = lang ? lang->GetMessageText(QStringLiteral("AddSQ")) : QStringLiteral("%1?");
    // A language text without %1 gets the typed text appended after a space.
    return fmt.contains(QLatin1String("%1")) ? fmt.arg(text) : fmt + QLatin1Char(' ') + text;
}

platform::widgets::TDBLookupComboBox::NotInListHandler AddToListBox(std::function<bool()> ask, const TLanguage *lang)
{
    return platform::widgets::TDBLookupComboBox::addToList(std::move(ask),
                                                          [lang](const QString &t) { return AddQuestion(lang, t); });
}

TColumnNotInList AddToListColumn(std::function<bool()> ask, const TLanguage *lang,
                                 std::function<void(TDBGrid &)> onRefuse)
{
    // When ask is empty or returns false, the text is added without the Yes/No question; only a
    // question answered other than Yes refuses.
    return [ask = std::move(ask), lang, onRefuse = std::move(onRefuse)](TDBGrid &grid, TGridColumn &column,
                                                                          const QString &text, bool &recheck) {
        recheck = false;
        auto refuse = [&] {
            if (onRefuse)
                onRefuse(grid);
        };
        if (text.trimmed().isEmpty()) {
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
        TDataSet *ds = grid.DataSet();
        TField *f = ds ? ds->FindField(column.FieldName) : nullptr;
        TDataSet *list = f ? f->LookupDataSet : nullptr;
        // A missing or closed lookup list leaves recheck false without calling onRefuse.
        if (!list || !list->Active())
            return;
        list->Append();
        // A failed write cancels the appended row before the error passes on, so the list does not
        // stay in insert state.
        try {
            list->FieldByName(f->LookupResultField)->setAsString(text);
            list->Post();
        } catch (...) {
            list->Cancel();
            throw;
        }
        // This tells the caller to look the typed text up again in the list.
        recheck = true;
    };
}

QVariant ReturnDateForState(const QVariant &state, int defaultState, const QDate &today)
{
    // A null state counts as 0, so with defaultState 0 a null state gives a null date and any
    // other state gives today.
    const int s = state.isNull() ? 0 : state.toInt();
    if (s == defaultState)
        return QVariant();
    return today;
}

} // namespace kit
