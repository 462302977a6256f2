// The filter window's pieces every catalogue shares: the WHERE builder, the conditions taken
// from the combos, the parameter lists, the window's keys and its button, as tables of cases.
#include "kit/filter/FilterForm.h"
#include "kit/filter/FilterTable.h"
#include "kit/filter/FilterWhere.h"
#include "kit/filter/FilterWindow.h"
#include "platform/core/UiService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {

using namespace Qt::StringLiterals;

// A small filter record and its table: a kind from fixed items, a place with its position, a
// name that may be matched from its beginning, and a list of ids.
struct TRec {
    // Each condition carries a Negate flag and its CondText. Kind and Place come from combos whose
    // unset value is the "(all)" text that the window and ResetRecord are given.
    kit::TFltCond Kind, Place;
    // This is the second text for Place. Place's Bind adds it as a parameter only when it is not
    // empty, and WhereOf then adds the SecondTest clause.
    QString Position;
    kit::TFltCond Name;
    // This flag picks the starting match or the containing match for Name. After a reset or a
    // Clear, the tests expect it to be true.
    bool Begins = false;
    // Ids holds comma-separated numbers. Its Bind returns them as one list value, which WhereOf
    // expands into one placeholder per item.
    kit::TFltCond Ids;
};

// The row order here is the clause order in the WHERE text: Kind, Place, Name, Ids. The
// function-local static is built once, so the window, ResetRecord and WhereOf all read the same
// table.
const kit::TFilterTable<TRec> &Table()
{
    static const kit::TFilterTable<TRec> t{
        {.View = {.Check = u"chkKind"_s, .Label = u"lblKind"_s, .Field = u"cmbKind"_s, .Text = u"Kind"_s,
                  .Items = {u"Ant"_s, u"Bee"_s}},
         .Cond = &TRec::Kind,
         .Plain = u" K Like ?"_s,
         .Negated = u" Not K Like ?"_s,
         .Bind = kit::BindStarts},
        {.View = {.Check = u"chkPlace"_s, .Label = u"lblPlace"_s, .Field = u"cmbPlace"_s, .Text = u"Place"_s,
                  .Kind = kit::TCondKind::Place, .Items = {u"Shelf"_s, u"Box"_s}, .Extra = u"ePlace"_s},
         .Cond = &TRec::Place,
         .Plain = u" P Like ?%1"_s,
         .Bind = [](const TRec &r, const kit::TFltCond &c) -> QVariantList {
             // The first parameter is the combo text for the "?" in Plain. The %1 becomes
             // SecondTest only when Position is set, so the parameters must grow in step with it.
             // For example, Position "3" gives two parameters for " P Like ? and Q Like ?".
             QVariantList v{c.CondText};
             // If the position were added while empty, there would be one more parameter than "?"
             // marks in the clause.
             if (!r.Position.isEmpty())
                 v << r.Position;
             return v;
         },
         .Second = &TRec::Position,
         .SecondTest = u" and Q Like ?"_s},
        {.View = {.Check = u"chkName"_s, .Label = u"lblName"_s, .Field = u"Edit1"_s, .Text = u"Name"_s,
                  .Kind = kit::TCondKind::Text, .Extra = u"chkBegins"_s, .ExtraText = u"begins"_s, .Trim = false},
         .Cond = &TRec::Name,
         .Unset = kit::TUnset::Empty,
         .Plain = u" N Like ?"_s,
         .Bind = [](const TRec &r, const kit::TFltCond &c) -> QVariantList {
             // Begins decides between a starting pattern and a containing pattern for the same
             // typed text. Either way, exactly one parameter matches the single "?".
             return {r.Begins ? kit::LikeStarts(c.CondText) : kit::LikeContains(c.CondText)};
         },
         .Begins = &TRec::Begins},
        {.View = {.Check = u"chkIds"_s, .Label = u"lblIds"_s, .Field = u"eIds"_s, .Text = u"Ids"_s,
                  .Kind = kit::TCondKind::Text},
         .Cond = &TRec::Ids,
         .Unset = kit::TUnset::Empty,
         .Plain = u" I in (?)"_s,
         .Bind = [](const TRec &, const kit::TFltCond &c) -> QVariantList {
             // For example, "4,5,6" becomes {4, 5, 6} as qlonglong. QString::toLongLong gives 0
             // for a piece that is not a number. Valid = NotBlank is set on this row.
             QVariantList ids;
             for (const QString &id : c.CondText.split(QLatin1Char(',')))
                 ids << id.toLongLong();
             // The ids are wrapped as a single QVariant list. In tableWhere, WhereOf turns this
             // one value into ":f2,:f3,:f4".
             return {QVariant(ids)};
         },
         .Valid = kit::NotBlank},
    };
    return t;
}

// This is a filter window over the shared table, showing and editing a TRec.
class TRecWindow : public kit::TFilterWindowOf<TRec> {
public:
    // clear chooses what Ctrl+R does: Apply fires Applied with a reset record, while TakeCleared
    // keeps the "not" boxes (see clearKeepsNotBoxes).
    TRecWindow(const kit::TFilterWindowSetup::TClear clear, const TRec &rec)
        : kit::TFilterWindowOf<TRec>(nullptr, [clear] {
              // The setup is built in a lambda that runs in place, because the base constructor
              // needs it before the body runs. AllText has to equal the "(all)" that cleared() and
              // WhereOf use, or unset combos would count as conditions.
              kit::TFilterWindowSetup s;
              s.ObjectName = u"frmTest"_s;
              s.Placement = u"TestFilter"_s;
              s.NotText = u"not"_s;
              s.AllText = u"(all)"_s;
              s.Clear = clear;
              return s;
          }(), Table(), rec)
    {
        // The tests look up the rows' controls by object name only after this call.
        Finish();
    }
};

// This gives a record with every row unset. Combo rows get "(all)"; Name and Ids have Unset Empty,
// and tableWindow expects Name's text to be empty after a reset.
TRec cleared()
{
    TRec r;
    kit::ResetRecord(Table(), r, u"(all)"_s);
    return r;
}

// The lookup is by object name and defaults to QComboBox. A name that is missing, or a widget of
// another type, gives nullptr, and the checkbox loop checks for that.
template <class T = QComboBox>
T *in(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

} // namespace

class TestFilterKit : public QObject {
    Q_OBJECT
private slots:
    void whereBuilder_data()
    {
        // For each entry the case adds one clause: "+" adds it plain and "-" adds it negated.
        QTest::addColumn<QStringList>("clauses"); // "+" positive, "-" negated
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("params");
        // With no clauses and no base, the SQL is empty rather than a bare " Where".
        QTest::newRow("nothing") << QStringList{} << QString() << QString() << 0;
        QTest::newRow("nothing, base") << QStringList{} << QStringLiteral("B") << QStringLiteral(" Where B") << 0;
        // The two spaces come from " Where " followed by the clause's own leading space. The "?"
        // is renumbered to :f1.
        QTest::newRow("one") << QStringList{"+"} << QString() << QStringLiteral(" Where  A = :f1") << 1;
        QTest::newRow("two, negated") << QStringList{"+", "-"} << QString()
                                      << QStringLiteral(" Where  A = :f1 And  Not (A = :f2)") << 2;
        // The base comes first. The negated clause follows, joined with " And " and wrapped as "
        // Not (...)".
        QTest::newRow("with base") << QStringList{"-"} << QStringLiteral("B") << QStringLiteral(" Where B And  Not (A = :f1)")
                                   << 1;
    }
    void whereBuilder()
    {
        QFETCH(QStringList, clauses);
        QFETCH(QString, base);
        QFETCH(QString, sql);
        QFETCH(int, params);
        kit::TWhereBuilder w;
        for (const QString &c : clauses) {
            // The aggregate's first member is Negate. The text "x" is not blank, so each clause
            // counts as set.
            kit::TFltCond cond{c == QLatin1String("-"), QStringLiteral("x")};
            // The quote and the percent sign travel only as a parameter and never enter the SQL.
            // That is why the expected SQL holds just placeholders, with one parameter per clause.
            w.add(cond, QStringLiteral(" A = ?"), kit::NotOf(QStringLiteral(" A = ?")), {QStringLiteral("it's 100%")});
        }
        const kit::TSqlPart part = w.where(base);
        QCOMPARE(part.Sql, sql);
        QCOMPARE(part.Params.size(), params);
        // any() becomes true as soon as one clause has been added.
        QCOMPARE(w.any(), !clauses.isEmpty());
    }

    // The WHERE clause of a table: set conditions in the table's order, the second test only with
    // a second text, one "?" per item of a list value.
    void tableWhere()
    {
        TRec r = cleared();
        bool any = true;
        // Every row is unset here, so the SQL is empty and the out-flag is cleared.
        QCOMPARE(kit::WhereOf(Table(), r, u"(all)"_s, QString(), &any).Sql, QString());
        QVERIFY(!any);
        r.Ids.CondText = u"4,5,6"_s;
        // Place is negated and Position is empty, so its clause has no Q test and a single
        // parameter.
        r.Place = {true, u"Shelf"_s};
        kit::TSqlPart w = kit::WhereOf(Table(), r, u"(all)"_s, QString(), &any);
        // Numbering runs on across clauses in table order: Place takes :f1 and the three ids take
        // :f2 to :f4.
        QCOMPARE(w.Sql, u" Where  Not (P Like :f1) And  I in (:f2,:f3,:f4)"_s);
        QCOMPARE(w.Params, (QVariantList{u"Shelf"_s, 4LL, 5LL, 6LL}));
        r.Position = u"3"_s;
        r.Kind.CondText = u"B'%_"_s;
        // The base "Z" leads. Kind now comes first in table order, so every later placeholder
        // shifts up by one.
        w = kit::WhereOf(Table(), r, u"(all)"_s, u"Z"_s, &any);
        QCOMPARE(w.Sql, u" Where Z And  K Like :f1 And  Not (P Like :f2 and Q Like :f3) And  I in (:f4,:f5,:f6)"_s);
        // BindStarts appends "%" and passes the quote, % and _ unchanged, so "B'%_" binds as
        // "B'%_%".
        QCOMPARE(w.Params.first(), QVariant(u"B'%_%"_s));
    }

    // The window's rows come from the table: shown from the record, taken on Ctrl+Enter, cleared
    // on Ctrl+R, one condition shown again for a letter tab.
    void tableWindow()
    {
        TRec shown = cleared();
        shown.Kind = {true, u"Bee"_s};
        shown.Place = {false, u"Box"_s};
        shown.Position = u"12"_s;
        shown.Name = {false, u"Ёж"_s};
        shown.Begins = true;
        // With Apply, Ctrl+R counts as an apply, which is why applied reaches 2 later on.
        TRecWindow w(kit::TFilterWindowSetup::TClear::Apply, shown);
        QSignalSpy applied(&w, &kit::TFilterWindow::Applied);
        for (const char *name : {"chkKind", "chkPlace", "chkName", "chkIds"})
            QVERIFY(in<QCheckBox>(&w, name));
        // Each row's label is made the buddy of its field, so the label's shortcut focuses the
        // combo.
        QCOMPARE(in<QLabel>(&w, "lblPlace")->buddy(), in(&w, "cmbPlace"));
        QCOMPARE(in(&w, "cmbKind")->currentText(), u"Bee"_s);
        QVERIFY(in<QCheckBox>(&w, "chkKind")->isChecked());
        QCOMPARE(in(&w, "cmbPlace")->currentText(), u"Box"_s);
        QCOMPARE(in<QLineEdit>(&w, "ePlace")->text(), u"12"_s);
        // The position box is enabled because Place shows "Box" and not "(all)".
        QVERIFY(in<QLineEdit>(&w, "ePlace")->isEnabled());
        QCOMPARE(in<QLineEdit>(&w, "Edit1")->text(), u"Ёж"_s);
        QVERIFY(in<QCheckBox>(&w, "chkBegins")->isChecked());

        // A list takes typed text trimmed, the name as typed; the place list back on "all" drops
        // the position.
        in(&w, "cmbKind")->setEditText(u"Cé'%_ "_s);
        // Index 0 is the "(all)" entry, because items begin at index 1 (in clearKeepsNotBoxes,
        // index 2 is "Bee"). Choosing it disables the position box.
        in(&w, "cmbPlace")->setCurrentIndex(0);
        QVERIFY(!in<QLineEdit>(&w, "ePlace")->isEnabled());
        // Name's row has Trim = false, so the surrounding spaces must survive.
        in<QLineEdit>(&w, "Edit1")->setText(u" 50% "_s);
        in<QCheckBox>(&w, "chkBegins")->setChecked(false);
        // Ctrl+Return on any control applies, not only on the control that was edited.
        QTest::keyClick(in<QLineEdit>(&w, "Edit1"), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(applied.size(), 1);
        // List text is trimmed, so "Cé'%_ " becomes "Cé'%_". The quote and the pattern characters
        // are kept.
        QCOMPARE(w.Record.Kind.CondText, u"Cé'%_"_s);
        // The "not" box was checked from the shown record and stayed checked, so Negate is still
        // set.
        QVERIFY(w.Record.Kind.Negate);
        QCOMPARE(w.Record.Place.CondText, u"(all)"_s);
        // Place is back on "(all)", so the stored "12" is dropped even though the position box
        // still held it.
        QVERIFY(w.Record.Position.isEmpty());
        QCOMPARE(w.Record.Name.CondText, u" 50% "_s);
        QVERIFY(!w.Record.Begins);

        // Clear empties every control and "not" box and resets the record.
        in(&w, "cmbPlace")->setCurrentIndex(1);
        in<QLineEdit>(&w, "ePlace")->setText(u"7"_s);
        // Ctrl+R works from any control, here the position box.
        QTest::keyClick(in<QLineEdit>(&w, "ePlace"), Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(applied.size(), 2);
        QCOMPARE(in(&w, "cmbKind")->currentText(), u"(all)"_s);
        QVERIFY(!in<QCheckBox>(&w, "chkKind")->isChecked());
        QCOMPARE(in<QLineEdit>(&w, "ePlace")->text(), QString());
        QCOMPARE(in<QLineEdit>(&w, "Edit1")->text(), QString());
        QCOMPARE(w.Record.Kind.CondText, u"(all)"_s);
        QVERIFY(!w.Record.Kind.Negate);
        QVERIFY(w.Record.Name.CondText.isEmpty());
        // A reset sets Begins back to true, although it had been cleared by the apply above.
        QVERIFY(w.Record.Begins);

        // A letter tab's condition: the row and its "not" box follow it.
        in<QCheckBox>(&w, "chkName")->setChecked(true);
        TRec tab = cleared();
        tab.Name.CondText = u"L"_s;
        tab.Begins = true;
        // Only Name's row is rewritten from tab. Its "not" box follows tab.Name.Negate, which is
        // false, so the checked box set just before is cleared.
        w.ShowCondition(&TRec::Name, tab);
        QCOMPARE(in<QLineEdit>(&w, "Edit1")->text(), u"L"_s);
        QVERIFY(!in<QCheckBox>(&w, "chkName")->isChecked());
        QVERIFY(in<QCheckBox>(&w, "chkBegins")->isChecked());
    }

    // A condition is kept as a short text: a longer one typed or pasted is refused whole on
    // Ctrl+Enter, left in its box and not applied; the longest that fits is taken whole.
    void longConditionRefused_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("free text") << "Edit1";
        QTest::newRow("list") << "cmbKind";
    }
    void longConditionRefused()
    {
        QFETCH(QString, box);
        // The scripted service collects messages instead of showing them, so the refusal text can
        // be compared.
        platform::ScriptedUiService ui;
        platform::setUi(&ui);
        // A shared_ptr built from nullptr with a deleter still calls the deleter on destruction.
        // It acts as a scope guard that uninstalls the service even when a QCOMPARE returns early.
        const std::shared_ptr<void> restore(nullptr, [](void *) { platform::setUi(nullptr); });
        TRecWindow w(kit::TFilterWindowSetup::TClear::Apply, cleared());
        QSignalSpy applied(&w, &kit::TFilterWindow::Applied);
        QString text;
        // The text is built to exactly one character over the width, counted in QChars. It mixes
        // Cyrillic letters, guillemets, % and _, so the limit is not a byte count and the pattern
        // characters are not stripped. The expected message puts that width at 255.
        while (text.size() < kit::kCondTextWidth + 1)
            text += u"Ёж «50%_» "_s;
        text.truncate(kit::kCondTextWidth + 1);
        // put writes the text either into the free-text box or into the combo's edit text,
        // depending on the data row.
        auto put = [&](const QString &t) {
            if (box == "Edit1")
                in<QLineEdit>(&w, "Edit1")->setText(t);
            else
                in(&w, "cmbKind")->setEditText(t);
        };
        put(text);
        // The key goes to Edit1 even in the combo case, because Ctrl+Enter applies from any
        // control.
        QTest::keyClick(in<QLineEdit>(&w, "Edit1"), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(applied.size(), 0);
        QCOMPARE(ui.messages(), QStringList{u"The text is 256 characters long; this field holds at most 255. Shorten it."_s});
        // The refused text stays in its box unchanged, so the user can shorten it.
        QCOMPARE(box == "Edit1" ? in<QLineEdit>(&w, "Edit1")->text() : in(&w, "cmbKind")->currentText(), text);
        put(text.left(kit::kCondTextWidth));
        QTest::keyClick(in<QLineEdit>(&w, "Edit1"), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(applied.size(), 1);
        // At exactly the width the text is taken whole. The combo result is trimmed and the free
        // text is kept as typed.
        QCOMPARE(box == "Edit1" ? w.Record.Name.CondText : w.Record.Kind.CondText,
                 box == "Edit1" ? text.left(kit::kCondTextWidth) : text.left(kit::kCondTextWidth).trimmed());
    }

    // A letter tab's condition matches its character itself; a typed one keeps % and _ as
    // patterns; a backslash is a plain character in both.
    void literalPatterns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("literal");
        QTest::addColumn<bool>("contains");
        QTest::addColumn<QString>("pattern");
        // A literal one-character tab condition escapes its % or _ with a backslash and then adds
        // the trailing wildcard.
        QTest::newRow("tab %") << "%" << true << false << "\\%%";
        QTest::newRow("tab _") << "_" << true << false << "\\_%";
        // Typed text keeps its %. With contains set, a leading % is added as well.
        QTest::newRow("typed %") << "50%" << false << true << "%50%%";
        // A backslash is doubled, so it matches itself, whether or not the text is literal.
        QTest::newRow("backslash") << "a\\b" << false << false << "a\\\\b%";
    }
    void literalPatterns()
    {
        QFETCH(QString, text);
        QFETCH(bool, literal);
        QFETCH(bool, contains);
        kit::TFltCond c;
        c.CondText = text;
        c.Literal = literal;
        // QTEST compares the result against the "pattern" column of the current data row.
        QTEST(kit::LikeStartsEscaped(c, text, contains), "pattern");
    }

    // Where Clear takes the cleared controls, the "not" boxes stay for the next condition.
    void clearKeepsNotBoxes()
    {
        // With TakeCleared, Clear resets the record but leaves the "not" boxes as they were.
        TRecWindow w(kit::TFilterWindowSetup::TClear::TakeCleared, cleared());
        in<QCheckBox>(&w, "chkKind")->setChecked(true);
        in(&w, "cmbKind")->setCurrentIndex(2);
        w.cmdFindClick();
        QCOMPARE(w.Record.Kind.CondText, u"Bee"_s);
        // Restore resets Kind to "(all)", yet the "not" box set above stays checked for the next
        // condition.
        w.cmdRestoreClick();
        QVERIFY(in<QCheckBox>(&w, "chkKind")->isChecked());
        QCOMPARE(w.Record.Kind.CondText, u"(all)"_s);
    }

    void condIsSet_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("set");
        // The unset cases are the exact "(all)" text, an empty text and a blank text.
        QTest::newRow("all") << "(all)" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "  " << false;
        QTest::newRow("text") << "abc" << true;
        // A trailing space makes it differ from the all text, so the comparison with "(all)" is
        // exact and not trimmed.
        QTest::newRow("all with a blank") << "(all) " << true;
    }
    void condIsSet()
    {
        QFETCH(QString, text);
        QFETCH(bool, set);
        QCOMPARE(kit::CondIsSet(kit::TFltCond{false, text}, QStringLiteral("(all)")), set);
    }

    void comboConditions_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("negate");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("negated");
        // The "(all)" item is never negated, even with the "not" box checked.
        QTest::newRow("first item") << 0 << QString() << true << "(all)" << false;
        QTest::newRow("chosen") << 2 << QString() << true << "Bee" << true;
        // Text that is not in the list is taken as typed, with the quote and % kept.
        QTest::newRow("typed, not listed") << -1 << "Bxx'%" << false << "Bxx'%" << false;
        QTest::newRow("typed all") << -1 << "(all)" << true << "(all)" << false;
        // Blank typed text is taken as "(all)". The return value is true only when the text ends
        // up different from "(all)".
        QTest::newRow("typed blank") << -1 << "  " << true << "(all)" << false;
    }
    void comboConditions()
    {
        QFETCH(int, index);
        QFETCH(QString, typed);
        QFETCH(bool, negate);
        QFETCH(QString, text);
        QFETCH(bool, negated);
        QComboBox box;
        box.setEditable(true);
        box.addItems({"(all)", "Ant", "Bee"});
        if (index >= 0)
            box.setCurrentIndex(index);
        else
            box.setEditText(typed);
        QCheckBox no;
        no.setChecked(negate);
        kit::TFltCond c;
        QCOMPARE(kit::TakeComboCondition(&box, &no, c, QStringLiteral("(all)")), text != QLatin1String("(all)"));
        QCOMPARE(c.CondText, text);
        QCOMPARE(c.Negate, negated);
        // After the exit rule, the box shows "(all)" exactly when the taken condition is unset.
        // For example, typed blanks turn back into "(all)".
        kit::ComboExitRule(&box, QStringLiteral("(all)"));
        QCOMPARE(box.currentText() == QLatin1String("(all)"), text == QLatin1String("(all)"));
    }

    void paramLists()
    {
        kit::TParamLists l;
        // Each name entry has the form "name=id". "a=b=7" shows the id is split off at the last
        // "=", so "a=b" maps to "7".
        l.ParamNames = QStringList{"Format=1", "a=b=7"};
        l.ParamValues = {{"A4", "A5"}, {"x"}};
        QCOMPARE(l.IdOf(QStringLiteral("a=b")), QStringLiteral("7"));
        QCOMPARE(l.NameOf(QStringLiteral("1")), QStringLiteral("Format"));
        // An unknown name gives an empty id rather than failing.
        QCOMPARE(l.IdOf(QStringLiteral("none")), QString());
        QComboBox param, value;
        param.addItems({"(all)", "Format"});
        value.setEditable(true);
        param.setCurrentIndex(1);
        // The value combo is filled from the list for the chosen parameter. Combo index 1 maps to
        // ParamValues[0], because "(all)" sits at index 0, and that list has two entries.
        kit::ParamClick(&param, &value, l);
        QVERIFY(value.isEnabled());
        QCOMPARE(value.count(), 2);
        param.setCurrentIndex(0);
        // Going back to "(all)" disables the value combo.
        kit::ParamClick(&param, &value, l);
        QVERIFY(!value.isEnabled());
        QComboBox place;
        place.addItems({"(all)", "Shelf"});
        QLineEdit pos;
        // The place is on "(all)" at index 0, so the position box is disabled. Any other place
        // enables it.
        kit::PlaceClick(&place, &pos);
        QVERIFY(!pos.isEnabled());
        place.setCurrentIndex(1);
        kit::PlaceClick(&place, &pos);
        QVERIFY(pos.isEnabled());
    }

    void filterKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<int>("action");
        QTest::newRow("ctrl+enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << int(kit::TFilterKey::Apply);
        // Shift does not stop the apply key, and keypad Enter counts the same as Return.
        QTest::newRow("ctrl+shift+enter") << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                          << int(kit::TFilterKey::Apply);
        QTest::newRow("enter") << int(Qt::Key_Return) << 0 << int(kit::TFilterKey::None);
        QTest::newRow("ctrl+q") << int(Qt::Key_Q) << int(Qt::ControlModifier) << int(kit::TFilterKey::Close);
        // Ctrl+Shift+Q gives nothing: unlike the apply key, Close needs exactly Ctrl.
        QTest::newRow("ctrl+shift+q") << int(Qt::Key_Q) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                      << int(kit::TFilterKey::None);
        // The keypad modifier is ignored for Ctrl+R.
        QTest::newRow("ctrl+r") << int(Qt::Key_R) << int(Qt::ControlModifier | Qt::KeypadModifier)
                                << int(kit::TFilterKey::Remove);
    }
    void filterKeys()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(int, action);
        QCOMPARE(int(kit::FilterKey(key, Qt::KeyboardModifiers(mods))), action);
    }

    // Each press of the filter button shows a new filter window or removes the shown one.
    void toggleFilterWindow()
    {
        QWidget owner;
        QPushButton button;
        bool shown = false;
        // A QPointer becomes null when its widget is destroyed, so !window below shows the second
        // press removed the window.
        QPointer<QWidget> window;
        const QString on = QStringLiteral("on"), off = QStringLiteral("off");
        // The first press creates the window under owner and shows the "on" caption.
        kit::ToggleFilterWindow(&button, shown, window, &owner, on, off);
        QVERIFY(shown);
        QVERIFY(window);
        QCOMPARE(window->parentWidget(), &owner);
        QCOMPARE(button.text(), on);
        // The second press removes the window and restores the "off" caption.
        kit::ToggleFilterWindow(&button, shown, window, &owner, on, off);
        QVERIFY(!shown);
        QVERIFY(!window);
        QCOMPARE(button.text(), off);
    }
};

QTEST_MAIN(TestFilterKit)
#include "test_filter.moc"
