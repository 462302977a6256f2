#include "kit/editors/EditRules.h"

#include "kit/controls/Language.h"
#include "platform/core/UiService.h"
#include "platform/widgets/TypedText.h"

#include <QFocusEvent>
#include <QLabel>
#include <QLayout>
#include <QRegularExpression>
#include <QStackedWidget>

namespace kit {

using namespace platform::db;
using platform::widgets::TDBGrid;
using platform::widgets::TGridColumn;

std::optional<QString> NameAfterAdd(const QString &name, const QString &item, bool addEmpty, bool addQuery,
                                    const std::function<bool()> &ask)
{
    if (name.isEmpty() && addEmpty)
        return item;
    if (!addQuery || !ask || !ask())
        return std::nullopt;
    return name.isEmpty() ? item : name.trimmed() + QLatin1Char('/') + item;
}

std::optional<QString> NameAfterAdd(QWidget *parent, const TLanguage *lang, const QString &name, const QString &item,
                                    int width, bool addEmpty, bool addQuery, const std::function<bool()> &ask)
{
    const bool offered = (name.isEmpty() && addEmpty) || addQuery;
    const QString composed = name.isEmpty() ? item : name.trimmed() + QLatin1Char('/') + item;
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
    return fmt.contains(QLatin1String("%1")) ? fmt.arg(text) : fmt + QLatin1Char(' ') + text;
}

QString NameToAdd(QWidget *parent, const TLanguage *lang, const QString &typed, int width)
{
    const QString name = typed.trimmed();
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
        if (!recheck || name == text)
            return;
        // The box would look up the text as typed; the row added holds the name without its
        // blanks, so the box is given the new row's key itself.
        if (!list)
            return;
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
        recheck = false;
        auto refuse = [&] {
            if (onRefuse)
                onRefuse(grid);
        };
        TDataSet *ds = grid.DataSet();
        TField *f = ds ? ds->FindField(column.FieldName) : nullptr;
        TDataSet *list = f ? f->LookupDataSet : nullptr;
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
        try {
            list->FieldByName(f->LookupResultField)->setAsString(text);
            list->Post();
        } catch (...) {
            list->Cancel();
            throw;
        }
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
    static const QRegularExpression duration(QStringLiteral("^(\\d{1,3}|\\d{1,3}:[0-5]\\d|\\d{1,3}:[0-5]\\d:[0-5]\\d)$"));
    if (duration.match(s).hasMatch())
        return QString();
    const QString fmt = lang ? lang->GetMessageText(QStringLiteral("BadDuration")) : QString();
    return (fmt.isEmpty() || fmt == QLatin1String("BadDuration")
                ? QStringLiteral("\"%1\" is not a duration: type hours:minutes:seconds (1:35:00), hours:minutes (1:35) "
                                 "or minutes (95).")
                : fmt)
        .arg(s);
}

namespace {

// The rule of one box; it tells the reason when the box is left with a text the user typed.
class TBoxRule : public QObject {
public:
    TBoxRule(QLineEdit *box, TTextRule rule) : QObject(box), m_box(box), m_rule(std::move(rule))
    {
        box->installEventFilter(this);
        // A text shown from the record is not the user's: a value stored before is left alone.
        connect(box, &QLineEdit::textEdited, this, [this](const QString &text) {
            m_typed = true;
            m_typedText = text;
        });
        connect(box, &QLineEdit::textChanged, this, [this](const QString &text) {
            if (text != m_typedText)
                m_typed = false;
        });
    }
    QString problem() const { return m_typed ? m_rule(m_box->text()) : QString(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_box && event->type() == QEvent::FocusOut) {
            const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
            if (why != Qt::PopupFocusReason && why != Qt::ActiveWindowFocusReason) {
                if (const QString p = problem(); !p.isEmpty())
                    platform::ui().error(m_box, p);
            }
        }
        return false;
    }

private:
    QLineEdit *m_box;
    TTextRule m_rule;
    bool m_typed = false;
    QString m_typedText;
};

// What the user sees as the box's name: the label it is the buddy of, else the label just left
// of it on its line, else the field's label.
QString boxName(QLineEdit *box, platform::db::TField *field)
{
    auto clean = [](QString t) {
        t.remove(QLatin1Char('&'));
        t = t.trimmed();
        while (t.endsWith(QLatin1Char(':')))
            t.chop(1);
        return t.trimmed();
    };
    QWidget *window = box->window();
    if (window->layout())
        window->layout()->activate();
    const QRect b(box->mapTo(window, QPoint(0, 0)), box->size());
    QLabel *left = nullptr;
    int leftEdge = 0;
    for (QLabel *l : window->findChildren<QLabel *>()) {
        if (l->buddy() == box)
            return clean(l->text());
        if (!l->isVisibleTo(window) || clean(l->text()).isEmpty())
            continue;
        const QRect r(l->mapTo(window, QPoint(0, 0)), l->size());
        if (r.right() <= b.left() + 2 && r.center().y() >= b.top() && r.center().y() <= b.bottom()
            && (!left || r.right() > leftEdge)) {
            left = l;
            leftEdge = r.right();
        }
    }
    if (left)
        return clean(left->text());
    return field ? field->DisplayName() : box->objectName();
}

} // namespace

void SetTextRule(QLineEdit *box, TTextRule rule) { new TBoxRule(box, std::move(rule)); }

QString StoppingBox(QWidget *window, const TLanguage *lang)
{
    if (!lang)
        lang = window->findChild<TLanguage *>();
    using platform::widgets::TDBEdit;
    using platform::widgets::TDBNumberEdit;
    QLineEdit *first = nullptr;
    QString message;
    for (QLineEdit *box : window->findChildren<QLineEdit *>()) {
        TField *field = nullptr;
        if (auto *e = qobject_cast<TDBEdit *>(box))
            field = e->Field();
        else if (auto *n = qobject_cast<TDBNumberEdit *>(box))
            field = n->Field();
        else
            continue;
        if (!field || box->isHidden() || !box->isEnabled() || box->isReadOnly())
            continue;
        QString problem = platform::widgets::typedTextProblem(field, box->text());
        for (QObject *child : box->children())
            if (auto *rule = dynamic_cast<TBoxRule *>(child); rule && problem.isEmpty())
                problem = rule->problem();
        if (problem.isEmpty())
            continue;
        // Every box that stops the save is named at once; the first is shown, for mending.
        if (!first) {
            first = box;
            const QString fmt = lang ? lang->GetMessageText(QStringLiteral("NotSaved")) : QString();
            message = (fmt.isEmpty() || fmt == QLatin1String("NotSaved") ? QStringLiteral("Not saved. %1: %2") : fmt)
                          .arg(boxName(box, field), problem);
        } else {
            message += QLatin1Char('\n') + boxName(box, field) + QStringLiteral(": ") + problem;
        }
    }
    if (first) {
        for (QWidget *w = first; w && w != window; w = w->parentWidget())
            if (auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget()))
                stack->setCurrentWidget(w);
        first->setFocus();
    }
    return message;
}

} // namespace kit
