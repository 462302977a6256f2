/*
 * Qt Test suite for the note editor window TNoteForm and the indent helpers of kit::noteruler. The
 * first tests exercise the plain conversions: points to ruler pixels, releasing a ruler marker
 * into new first, left and right indents, and mapping indents onto QTextBlockFormat margins. Most
 * form tests bind the editor to FakeBinding, a memo that records the RTF written to it and whether
 * it was posted. They then drive buttons, keys, menus and clicks, and read the result back both
 * from the QTextDocument and by reparsing the stored RTF. The last two tests bind the form to
 * tables in a database file in a temporary directory instead. initTestCase must run first, since
 * it routes UI messages to the scripted service that postFailureKeepsWindow inspects.
 */
#include "kit/notes/NoteRow.h"
#include "kit/notes/UNote.h"
#include "platform/core/Paths.h"
#include "platform/core/UiService.h"
#include "platform/db/DataSet.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/rtf/Rtf.h"

#include <QAction>
#include <QFontComboBox>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextList>
#include <QToolButton>
#include <QtTest>

using namespace kit;
using namespace kit::noteruler;

namespace {

// A memo that records what the form does with it.
class FakeBinding : public TMemoBinding {
public:
    // Holds whatever the form last wrote, returned by Text(); tests preload it with plain text or
    // RTF before binding the editor.
    QString stored;
    // Set by SetText and cleared only by a successful Post, so it tells whether the form changed
    // the note without having posted it yet.
    bool editing = false;
    // When true, Post throws before counting or leaving edit state, so editing stays set and posts
    // stays unchanged.
    bool failPost = false;
    // Counts only the posts that succeeded.
    int posts = 0;
    QString Text() const override { return stored; }
    bool CanModify() const override { return true; }
    void SetText(const QString &text) override
    {
        editing = true;
        stored = text;
    }
    bool Editing() const override { return editing; }
    void Post() override
    {
        if (failPost)
            throw platform::db::EDatabaseError(QStringLiteral("The disk is full."));
        ++posts;
        editing = false;
    }
};

// "plain bold italic under sup sub" in one paragraph, a centred one, then two bullets.
QString sampleNote()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat plain;
    // Every run uses this 10-point base format, which is the size toolbarFollowsCaret expects
    // everywhere except at "big".
    plain.setFontPointSize(10);
    c.insertText(QStringLiteral("plain "), plain);
    // Each styled word starts from a copy of plain, so it differs from its neighbours in exactly
    // one attribute.
    QTextCharFormat f = plain;
    f.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("bold"), f);
    c.insertText(QStringLiteral(" "), plain);
    f = plain;
    f.setFontItalic(true);
    c.insertText(QStringLiteral("italic"), f);
    c.insertText(QStringLiteral(" "), plain);
    f = plain;
    f.setFontUnderline(true);
    c.insertText(QStringLiteral("under"), f);
    c.insertText(QStringLiteral(" "), plain);
    f = plain;
    f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    c.insertText(QStringLiteral("sup"), f);
    c.insertText(QStringLiteral(" "), plain);
    f = plain;
    f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    c.insertText(QStringLiteral("sub"), f);
    c.insertText(QStringLiteral(" "), plain);
    f = plain;
    f.setFontPointSize(20);
    c.insertText(QStringLiteral("big"), f);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // The new paragraph gets the centred block format and keeps the plain character format for the
    // text typed into it.
    c.insertBlock(centred, plain);
    c.insertText(QStringLiteral("centred"), plain);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    c.insertBlock(right, plain);
    c.insertText(QStringLiteral("righted"), plain);
    // The paragraph after "righted" gets a default block format, so the bullet paragraph is left
    // aligned; that is why the bullets row also expects LeftBtn down.
    c.insertBlock(QTextBlockFormat(), plain);
    QTextListFormat lf;
    lf.setStyle(QTextListFormat::ListDisc);
    // createList turns the current, still empty paragraph into the disc-bullet list item that
    // receives "bullet one".
    c.createList(lf);
    c.insertText(QStringLiteral("bullet one"), plain);
    // The result is RTF text, ready to be stored in FakeBinding and loaded by the editor.
    return platform::rtf::saveMemo(&doc);
}

// Places the caret offset characters into the first match of word, with no selection. With offset
// 1 the character before the caret is the word's first letter, so formats read at the caret are
// those of the word.
void caretAt(TNoteForm &form, const QString &word, int offset = 1)
{
    QTextCursor c = form.Editor->document()->find(word);
    // A failed QVERIFY2 only returns from this helper, which is why callers check
    // QTest::currentTestFailed before going on.
    QVERIFY2(!c.isNull(), qPrintable(word));
    QTextCursor caret(form.Editor->document());
    caret.setPosition(c.selectionStart() + offset);
    form.Editor->setTextCursor(caret);
}

// Returns the first action of the menu whose text equals caption, or nullptr when no action
// matches.
QAction *menuItem(QMenu *menu, const QString &caption)
{
    for (QAction *a : menu->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

// Returns the format of the character at pos. QTextCursor::charFormat reports the character before
// the cursor, hence the cursor goes to pos + 1; in "alpha beta gamma", pos 6 reads the "b" of
// "beta".
QTextCharFormat formatAt(QTextDocument *doc, int pos)
{
    QTextCursor c(doc);
    c.setPosition(pos + 1);
    return c.charFormat();
}

} // namespace

// Qt Test runs each private slot in declaration order, and runs a slot that has a _data companion
// once per row.
class TestNote : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void indentConversion_data();
    void indentConversion();
    void markerRelease_data();
    void markerRelease();
    void indentsOnQtMargins_data();
    void indentsOnQtMargins();
    void dragLeftMarkerPastFirstIndent();
    void toolbarFollowsCaret_data();
    void toolbarFollowsCaret();
    void toolbarActions();
    void styleKeys_data();
    void styleKeys();
    void colorMenus();
    void colorToSelectionOrWord_data();
    void colorToSelectionOrWord();
    void closing_data();
    void closing();
    void postFailureKeepsWindow();
    void languageTexts();
    void webAddresses_data();
    void webAddresses();
    void boundToDataSet();
    void noteRowForRecordWithout();

private:
    // Replaces the platform UI for the whole suite; postFailureKeepsWindow reads the messages sent
    // to it.
    platform::ScriptedUiService m_ui;
};

void TestNote::initTestCase()
{
    // Installed once before any test, so that messages raised by the form reach m_ui.
    platform::setUi(&m_ui);
}

// Each row gives an indent in points, its width in ruler pixels, a pixel value to convert back,
// and the points expected from it.
void TestNote::indentConversion_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<double>("backFrom");
    QTest::addColumn<int>("backTo");
    QTest::newRow("zero") << 0 << 0 << 0.0 << 0;
    QTest::newRow("three points are four pixels") << 3 << 4 << 4.0 << 3;
    QTest::newRow("one point rounds down") << 1 << 1 << 1.0 << 1;   // 1.33 -> 1; 0.75 -> 1
    QTest::newRow("two points round up") << 2 << 3 << 3.0 << 2;     // 2.67 -> 3; 2.25 -> 2
    QTest::newRow("half pixel to even, up") << 36 << 48 << 2.0 << 2; // 1.5 -> 2
    QTest::newRow("half pixel to even, down") << 72 << 96 << 6.0 << 4; // 4.5 -> 4
    QTest::newRow("negative") << -9 << -12 << -10.0 << -8;          // -7.5 -> -8
    QTest::newRow("inch") << 72 << 96 << 10.0 << 8;                 // 7.5 -> 8
}

void TestNote::indentConversion()
{
    QFETCH(int, points);
    QFETCH(int, pixels);
    QFETCH(double, backFrom);
    QFETCH(int, backTo);
    // IndentToRuler scales points by 4/3 and RulerToIndent scales pixels by 3/4, rounding halves
    // to even, as the row comments trace.
    QCOMPARE(IndentToRuler(points), pixels);
    QCOMPARE(RulerToIndent(backFrom), backTo);
    // Every row's point value survives the trip to pixels and back even where the pixels were
    // rounded: 1 point gives 1.33, so 1 pixel, which gives back 0.75, so 1 point.
    QCOMPARE(RulerToIndent(IndentToRuler(points)), points);
}

// A row names the released marker, the paragraph's first, left and right indents in points, and
// the marker's left edge (plus the left marker's edge for the first marker), followed by the
// indents expected after the release.
void TestNote::markerRelease_data()
{
    QTest::addColumn<int>("marker"); // 0 first, 1 left, 2 right
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("markerLeft");
    QTest::addColumn<int>("leftMarkerLeft");
    QTest::addColumn<int>("expFirst");
    QTest::addColumn<int>("expLeft");
    QTest::addColumn<int>("expRight");
    // Ruler: formatting rectangle from 6 to 406, markers 11 wide (half 5).
    QTest::newRow("left marker in place") << 1 << 18 << 0 << 0 << 6 + 24 - 5 << 0 << 18 << 0 << 0;
    // The left marker's centre stands for first plus left, measured from the text edge. Here the
    // centre is 48 pixels in, which is 36 points, so left becomes 36 - 18 = 18.
    QTest::newRow("left marker right of first") << 1 << 18 << 0 << 0 << 6 + 48 - 5 << 0 << 18 << 18 << 0;
    // A centre 32 pixels in is 24 points; with first at 0, all of it goes to left.
    QTest::newRow("hanging indent") << 1 << 0 << 0 << 0 << 6 + 32 - 5 << 0 << 0 << 24 << 0;
    QTest::newRow("left of the text edge") << 1 << 18 << 6 << 0 << 0 << 0 << 18 << -18 << 0; // clamps at -first
    // A centre 8 pixels in is 6 points, so left becomes 6 - 36 = -30.
    QTest::newRow("left of minus first") << 1 << 36 << 0 << 0 << 6 + 8 - 5 << 0 << 36 << -30 << 0;
    // The first marker at 48 pixels sets first to 36. Left is then recomputed so that the other
    // lines stay at the left marker's 24 pixels, which is 18 points: 18 - 36 = -18.
    QTest::newRow("first moves, other lines stay") << 0 << 0 << 18 << 0 << 6 + 48 - 5 << 6 + 24 - 5 << 36 << -18 << 0;
    QTest::newRow("first to the edge") << 0 << 18 << 0 << 0 << 6 - 5 << 6 + 24 - 5 << 0 << 18 << 0;
    QTest::newRow("first uses halves to even") << 0 << 0 << 0 << 0 << 6 + 2 - 5 << 6 - 5 << 2 << -2 << 0; // 1.5 -> 2
    // A centre 40 pixels left of the edge at 406 gives a right indent of 30 points. At 410 the
    // centre lies past the edge, and the indent becomes 0.
    QTest::newRow("right marker") << 2 << 0 << 0 << 0 << 406 - 40 - 5 << 0 << 0 << 0 << 30;
    QTest::newRow("right marker past the edge") << 2 << 0 << 0 << 12 << 410 << 0 << 0 << 0 << 0;
}

void TestNote::markerRelease()
{
    QFETCH(int, marker);
    QFETCH(int, first);
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(int, markerLeft);
    QFETCH(int, leftMarkerLeft);
    QFETCH(int, expFirst);
    QFETCH(int, expLeft);
    QFETCH(int, expRight);
    const TParaIndents in{first, left, right};
    TParaIndents out;
    // After the indents come the marker's left edge and half width; ReleaseFirst also takes the
    // left marker's edge and half width. The last argument is the rectangle's left edge 6, or its
    // right edge 406 for the right marker.
    if (marker == 0)
        out = ReleaseFirst(in, markerLeft, 5, leftMarkerLeft, 5, 6);
    else if (marker == 1)
        out = ReleaseLeft(in, markerLeft, 5, 6);
    else
        out = ReleaseRight(in, markerLeft, 5, 406);
    QCOMPARE(out.First, expFirst);
    QCOMPARE(out.Left, expLeft);
    QCOMPARE(out.Right, expRight);
    // Placing the markers for the result and releasing them again changes nothing.
    if (marker == 1)
        QCOMPARE(ReleaseLeft(out, LeftMarkerLeft(out, 6, 5), 5, 6), out);
    if (marker == 2)
        QCOMPARE(ReleaseRight(out, RightMarkerLeft(out, 406, 5), 5, 406), out);
}

// The rows bear out leftMargin as pixels of first + left, textIndent as pixels of -left and
// rightMargin as pixels of right; for example 9, 27 and 36 points give 48, -36 and 48.
void TestNote::indentsOnQtMargins_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<double>("leftMargin");
    QTest::addColumn<double>("textIndent");
    QTest::addColumn<double>("rightMargin");
    QTest::newRow("none") << 0 << 0 << 0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("first line only") << 18 << -18 << 0 << 0.0 << 24.0 << 0.0;
    QTest::newRow("block indent") << 18 << 0 << 0 << 24.0 << 0.0 << 0.0;
    QTest::newRow("hanging") << 0 << 18 << 0 << 24.0 << -24.0 << 0.0;
    QTest::newRow("all three") << 9 << 27 << 36 << 48.0 << -36.0 << 48.0;
}

void TestNote::indentsOnQtMargins()
{
    QFETCH(int, first);
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(double, leftMargin);
    QFETCH(double, textIndent);
    QFETCH(double, rightMargin);
    QTextBlockFormat f;
    ApplyIndents(f, TParaIndents{first, left, right});
    QCOMPARE(f.leftMargin(), leftMargin);
    QCOMPARE(f.textIndent(), textIndent);
    QCOMPARE(f.rightMargin(), rightMargin);
    // IndentsFromBlock must recover the exact indents from the margins for each row.
    QCOMPARE(IndentsFromBlock(f), (TParaIndents{first, left, right}));
}

void TestNote::dragLeftMarkerPastFirstIndent()
{
    FakeBinding memo;
    memo.stored = QStringLiteral("one paragraph of text");
    TNoteForm form;
    form.Editor->SetBinding(&memo);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The paragraph gets a first indent of 24 points and no other indent, so the left marker
    // starts at 24 points from the text edge.
    form.SetCurrentIndents(TParaIndents{24, 0, 0});
    form.SelectionChange();
    TIndentMarker *li = form.Ruler->LeftInd;
    const int half = li->half();
    // The press lands on the marker's own centre: half its width in and half its height down.
    const QPoint centre(half, li->height() / 2);
    QTest::mousePress(li, Qt::LeftButton, {}, centre);
    // Pressing shows the guide line inside the viewport for the drag, and releasing hides it
    // again.
    QVERIFY(form.Editor->viewport()->findChild<QWidget *>(QStringLiteral("IndentGuide"))->isVisible());
    // Far to the left of the ruler: the marker stops at 0 and the indent at minus the first.
    QMouseEvent move(QEvent::MouseMove, QPointF(-300, centre.y()), li->mapToGlobal(QPointF(-300, centre.y())),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    // The move event is built by hand so that it reports the left button as held while the mouse
    // moves.
    QApplication::sendEvent(li, &move);
    QCOMPARE(li->x(), 0);
    QTest::mouseRelease(li, Qt::LeftButton, {}, QPoint(half, centre.y()));
    QCOMPARE(form.CurrentIndents().First, 24);
    // With the marker at 0 its centre is at 5, which is left of the text edge at 6. The lines
    // after the first therefore clamp at the edge: left = 0 - 24 = -24, while first keeps 24.
    QCOMPARE(form.CurrentIndents().Left, -24);
    QVERIFY(!form.Editor->viewport()->findChild<QWidget *>(QStringLiteral("IndentGuide"))->isVisible());
    QVERIFY(memo.editing); // the new indent is in the field already
    form.hide();
}

// Each row names a word in sampleNote, the space-separated object names of the toolbar buttons
// that must be checked with the caret in it, and the font size shown.
void TestNote::toolbarFollowsCaret_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("down"); // buttons that must be down
    QTest::addColumn<int>("size");
    QTest::newRow("plain") << QStringLiteral("plain") << QStringLiteral("LeftBtn") << 10;
    QTest::newRow("bold") << QStringLiteral("bold") << QStringLiteral("BoldBtn LeftBtn") << 10;
    QTest::newRow("italic") << QStringLiteral("italic") << QStringLiteral("ItalicBtn LeftBtn") << 10;
    QTest::newRow("underline") << QStringLiteral("under") << QStringLiteral("UnderlineBtn LeftBtn") << 10;
    QTest::newRow("superscript") << QStringLiteral("sup") << QStringLiteral("SuperscriptBtn LeftBtn") << 10;
    QTest::newRow("subscript") << QStringLiteral("sub") << QStringLiteral("SubscriptBtn LeftBtn") << 10;
    QTest::newRow("size") << QStringLiteral("big") << QStringLiteral("LeftBtn") << 20;
    QTest::newRow("centred") << QStringLiteral("centred") << QStringLiteral("CenterBtn") << 10;
    QTest::newRow("right") << QStringLiteral("righted") << QStringLiteral("RightBtn") << 10;
    QTest::newRow("bullets") << QStringLiteral("bullet") << QStringLiteral("BulletsBtn LeftBtn") << 10;
}

void TestNote::toolbarFollowsCaret()
{
    QFETCH(QString, word);
    QFETCH(QString, down);
    QFETCH(int, size);
    FakeBinding memo;
    memo.stored = sampleNote();
    TNoteForm form;
    form.Editor->SetBinding(&memo);
    // Start somewhere else so that every state has to change.
    caretAt(form, word == QLatin1String("big") ? QStringLiteral("bold") : QStringLiteral("big"));
    caretAt(form, word);
    // caretAt can only signal failure by returning early, so the test stops here if it failed.
    if (QTest::currentTestFailed())
        return;
    const QList<QToolButton *> buttons = {form.BoldBtn, form.ItalicBtn, form.UnderlineBtn, form.SuperscriptBtn,
                                          form.SubscriptBtn, form.BulletsBtn, form.LeftBtn, form.CenterBtn, form.RightBtn};
    const QStringList expected = down.split(QLatin1Char(' '));
    // Buttons not named in the row must be up, so a stray checked button fails the row as well.
    for (QToolButton *b : buttons)
        QVERIFY2(b->isChecked() == expected.contains(b->objectName()), qPrintable(b->objectName()));
    QCOMPARE(form.FontSize->value(), size);
    // Following the caret changed nothing in the note.
    QVERIFY(!memo.editing);
}

void TestNote::styleKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("style"); // 0 bold, 1 italic, 2 underline
    QTest::newRow("Ctrl+B") << int(Qt::Key_B) << 0;
    QTest::newRow("Ctrl+I") << int(Qt::Key_I) << 1;
    QTest::newRow("Ctrl+U") << int(Qt::Key_U) << 2;
}

void TestNote::styleKeys()
{
    QFETCH(int, key);
    QFETCH(int, style);
    FakeBinding memo;
    memo.stored = QStringLiteral("alpha beta gamma");
    TNoteForm form;
    form.Editor->SetBinding(&memo);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Shortcut keys need the window active and the editor focused, hence the show and the wait
    // above.
    form.activateWindow();
    form.Editor->setFocus();
    QTextDocument *doc = form.Editor->document();
    // Tells whether the character at pos has the row's style; bold counts as any weight at or
    // above QFont::Bold.
    auto styled = [&](int pos) {
        const QTextCharFormat f = formatAt(doc, pos);
        return style == 0 ? f.fontWeight() >= QFont::Bold : style == 1 ? f.fontItalic() : f.fontUnderline();
    };
    // The caret sits at 8, inside "beta", with no selection. The key acts on the whole word, so
    // position 7 ("e") becomes styled while 0 in "alpha" does not.
    caretAt(form, QStringLiteral("beta"), 2);
    if (QTest::currentTestFailed())
        return;
    QTest::keyClick(form.Editor, Qt::Key(key), Qt::ControlModifier);
    QVERIFY(styled(7));
    QVERIFY(!styled(0));
    QTest::keyClick(form.Editor, Qt::Key(key), Qt::ControlModifier); // and off again
    QVERIFY(!styled(7));
}

void TestNote::toolbarActions()
{
    FakeBinding memo;
    memo.stored = QStringLiteral("alpha beta gamma");
    TNoteForm form;
    form.Editor->SetBinding(&memo);
    QTextDocument *doc = form.Editor->document();
    // The caret sits at 8, inside "beta".
    caretAt(form, QStringLiteral("beta"), 2); // no selection: the word at the caret
    form.BoldBtn->click();
    if (QTest::currentTestFailed())
        return;
    // Positions 6 and 9 are the first and last letters of "beta", and 0 and 11 belong to the
    // neighbouring words, so the bold covers exactly the word.
    QVERIFY(formatAt(doc, 6).fontWeight() >= QFont::Bold);
    QVERIFY(formatAt(doc, 9).fontWeight() >= QFont::Bold);
    QVERIFY(formatAt(doc, 0).fontWeight() < QFont::Bold);
    QVERIFY(formatAt(doc, 11).fontWeight() < QFont::Bold);
    // The click wrote the note to the binding at once, as RTF containing a bold control word.
    QVERIFY(memo.editing);
    QVERIFY(memo.stored.contains(QStringLiteral("\\b")));

    form.SuperscriptBtn->click();
    QCOMPARE(formatAt(doc, 7).verticalAlignment(), QTextCharFormat::AlignSuperScript);
    form.SubscriptBtn->click(); // the other one of the group goes up
    QVERIFY(!form.SuperscriptBtn->isChecked());
    QCOMPARE(formatAt(doc, 7).verticalAlignment(), QTextCharFormat::AlignSubScript);
    form.SubscriptBtn->click(); // all up
    QCOMPARE(formatAt(doc, 7).verticalAlignment(), QTextCharFormat::AlignNormal);

    // The new size goes to the word at the caret only; position 0 in "alpha" keeps its size.
    form.FontSize->setValue(15);
    QCOMPARE(formatAt(doc, 7).fontPointSize(), 15.0);
    QVERIFY(formatAt(doc, 0).fontPointSize() != 15.0);

    form.CenterBtn->click();
    QCOMPARE(doc->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(form.CenterBtn->property("Tag").toInt(), 2);
    QCOMPARE(form.RightBtn->property("Tag").toInt(), 1);
    form.RightBtn->click();
    QCOMPARE(doc->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    // Each click toggles the first paragraph into a list and back out again.
    form.BulletsBtn->click();
    QVERIFY(doc->begin().textList());
    form.BulletsBtn->click();
    QVERIFY(!doc->begin().textList());

    // What is stored reads back with the same formatting.
    QTextDocument back;
    // Parsing what the binding last received shows that every change reached the stored RTF, not
    // only the view.
    platform::rtf::loadMemo(&back, memo.stored);
    QCOMPARE(back.toPlainText(), QStringLiteral("alpha beta gamma"));
    QVERIFY(formatAt(&back, 6).fontWeight() >= QFont::Bold);
    QCOMPARE(formatAt(&back, 7).fontPointSize(), 15.0);
    QCOMPARE(back.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

void TestNote::colorMenus()
{
    TNoteForm form;
    const QStringList names = {"Black", "Maroon", "Green", "Olive", "Navy", "Purple", "Teal", "Gray", "Silver",
                               "Red", "Lime", "Yellow", "Blue", "Fuchsia", "Aqua", "White", "Automatic"};
    // Both menus must list the same 16 colours plus Automatic, in this order, each as a checkable
    // item.
    for (QMenu *menu : {form.ColorMenu, form.BackgroundMenu}) {
        QStringList captions;
        for (QAction *a : menu->actions()) {
            captions << a->text();
            QVERIFY(a->isCheckable());
        }
        QCOMPARE(captions, names);
        // Automatic carries an invalid QColor, which stands for no colour set.
        QVERIFY(!menu->actions().last()->data().value<QColor>().isValid());
        QCOMPARE(menu->actions().at(1)->data().value<QColor>(), QColor(128, 0, 0));
        // Radio items: checking one unchecks the other.
        menu->actions().at(3)->trigger();
        menu->actions().at(5)->trigger();
        QVERIFY(!menu->actions().at(3)->isChecked());
        QVERIFY(menu->actions().at(5)->isChecked());
    }
    // ColorDisplayName maps a listed colour back to its caption and the invalid colour to
    // "Automatic"; a colour that is not in the list gets an empty string.
    QCOMPARE(ColorDisplayName(QColor(0, 128, 128)), QStringLiteral("Teal"));
    QCOMPARE(ColorDisplayName(QColor()), QStringLiteral("Automatic"));
    QCOMPARE(ColorDisplayName(QColor(1, 2, 3)), QString());
}

void TestNote::colorToSelectionOrWord_data()
{
    QTest::addColumn<bool>("background");
    QTest::newRow("text colour") << false;
    QTest::newRow("background") << true;
}

void TestNote::colorToSelectionOrWord()
{
    QFETCH(bool, background);
    FakeBinding memo;
    memo.stored = QStringLiteral("alpha beta gamma");
    TNoteForm form;
    form.Editor->SetBinding(&memo);
    QTextDocument *doc = form.Editor->document();
    QMenu *menu = background ? form.BackgroundMenu : form.ColorMenu;
    // Returns the brush colour at pos, or an invalid QColor when no brush is set, so uncoloured
    // text compares equal to QColor().
    auto colorAt = [&](int pos) {
        const QTextCharFormat f = formatAt(doc, pos);
        const QBrush b = background ? f.background() : f.foreground();
        return b.style() == Qt::NoBrush ? QColor() : b.color();
    };

    // A selection across words: exactly the selection.
    QTextCursor sel(doc);
    sel.setPosition(3);
    // Positions 3 to 7 are coloured; the checks also cover one character on each side to show
    // nothing beyond the selection changed.
    sel.setPosition(8, QTextCursor::KeepAnchor); // "ha be"
    form.Editor->setTextCursor(sel);
    menuItem(menu, QStringLiteral("Red"))->trigger();
    QCOMPARE(colorAt(2), QColor());
    for (int i = 3; i < 8; ++i)
        QCOMPARE(colorAt(i), QColor(255, 0, 0));
    QCOMPARE(colorAt(8), QColor());

    // No selection: the word at the caret, nothing around it.
    caretAt(form, QStringLiteral("gamma"), 2);
    if (QTest::currentTestFailed())
        return;
    menuItem(menu, QStringLiteral("Blue"))->trigger();
    for (int i = 11; i < 16; ++i)
        QCOMPARE(colorAt(i), QColor(0, 0, 255));
    QCOMPARE(colorAt(10), QColor());
    QCOMPARE(colorAt(7), QColor(255, 0, 0));

    // Automatic removes the colour of the word again.
    menuItem(menu, QStringLiteral("Automatic"))->trigger();
    for (int i = 11; i < 16; ++i)
        QCOMPARE(colorAt(i), QColor());
    QCOMPARE(colorAt(7), QColor(255, 0, 0));

    QTextDocument back;
    platform::rtf::loadMemo(&back, memo.stored);
    // Position 4 lies in the red selection, so reading it back shows that the colour reached the
    // stored RTF.
    const QTextCharFormat f = formatAt(&back, 4);
    QCOMPARE((background ? f.background() : f.foreground()).color(), QColor(255, 0, 0));
}

void TestNote::closing_data()
{
    QTest::addColumn<int>("how"); // 0 close box, 1 cmdExit, 2 Escape
    QTest::addColumn<bool>("edit");
    QTest::newRow("close box after an edit") << 0 << true;
    QTest::newRow("close box, nothing edited") << 0 << false;
    QTest::newRow("exit after an edit") << 1 << true;
    QTest::newRow("exit, nothing edited") << 1 << false;
    QTest::newRow("escape after an edit") << 2 << true;
}

void TestNote::closing()
{
    QFETCH(int, how);
    QFETCH(bool, edit);
    FakeBinding memo;
    // The note starts as RTF, so the final check can tell an untouched value from a rewritten one.
    memo.stored = QStringLiteral("{\\rtf1 old note}");
    TNoteForm form;
    form.Editor->SetBinding(&memo);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (edit) {
        form.Editor->moveCursor(QTextCursor::End);
        // The text is typed at the end, so the posted plain text is the old text followed by " and
        // more".
        QTest::keyClicks(form.Editor, QStringLiteral(" and more"));
    }
    if (how == 0)
        QVERIFY(form.close());
    else if (how == 1)
        form.cmdExit->click();
    else
        QTest::keyClick(form.Editor, Qt::Key_Escape);
    QVERIFY(!form.isVisible());
    // Each way of closing posts exactly once after an edit and not at all without one, and edit
    // state is cleared in both cases.
    QCOMPARE(memo.posts, edit ? 1 : 0);
    QVERIFY(!memo.editing);
    QCOMPARE(platform::rtf::memoPlainText(memo.stored), edit ? QStringLiteral("old note and more") : QStringLiteral("old note"));
    // Without an edit the stored string is compared character for character, so a save that
    // rewrote identical content would also fail.
    if (!edit)
        QCOMPARE(memo.stored, QStringLiteral("{\\rtf1 old note}")); // not rewritten
}

void TestNote::postFailureKeepsWindow()
{
    FakeBinding memo;
    TNoteForm form;
    form.Editor->SetBinding(&memo);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::keyClicks(form.Editor, QStringLiteral("text"));
    // Post throws only from here on, after typing, so the text has already reached the binding.
    memo.failPost = true;
    // Clearing earlier requests leaves only the messages raised by this close.
    m_ui.requests.clear();
    // The failed post keeps the window open and shows the exception's text through the UI service.
    QVERIFY(!form.close());
    QVERIFY(form.isVisible());
    QCOMPARE(m_ui.messages(), QStringList{QStringLiteral("The disk is full.")});
    memo.failPost = false;
    // With failPost reset, Exit posts and closes. posts ends at 1 because the failed attempt did
    // not count.
    form.cmdExit->click();
    QVERIFY(!form.isVisible());
    QCOMPARE(memo.posts, 1);
}

void TestNote::languageTexts()
{
    QTemporaryDir dir;
    // Points the program at the data directory of the source tree; the test expects the English
    // texts found there.
    platform::setProgramDir(QStringLiteral(CATALOG_SOURCE_DIR "/data"));
    TNoteForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Note"));
    QCOMPARE(form.cmdExit->text(), QStringLiteral("Exit"));
    QCOMPARE(form.BoldBtn->toolTip(), QStringLiteral("Bold"));
    QCOMPARE(form.SubscriptBtn->toolTip(), QStringLiteral("Subscript"));
    // Nothing Cyrillic is left with the English file.
    const QRegularExpression cyr(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    for (QWidget *w : form.findChildren<QWidget *>()) {
        QVERIFY2(!w->toolTip().contains(cyr), qPrintable(w->objectName()));
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            QVERIFY2(!b->text().contains(cyr), qPrintable(w->objectName()));
    }
    QVERIFY(!form.windowTitle().contains(cyr));
}

void TestNote::webAddresses_data()
{
    // Each row gives the note text and the URL a click must open.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url"); // empty: nothing opens
    QTest::newRow("http") << QStringLiteral("see http://example.org/a?b=1 now") << QStringLiteral("http://example.org/a?b=1");
    QTest::newRow("https, trailing dot") << QStringLiteral("at https://example.org/x.") << QStringLiteral("https://example.org/x");
    QTest::newRow("ftp") << QStringLiteral("ftp://files.example.org/pub") << QStringLiteral("ftp://files.example.org/pub");
    QTest::newRow("mailto") << QStringLiteral("write mailto:me@example.org") << QStringLiteral("mailto:me@example.org");
    QTest::newRow("www") << QStringLiteral("www.example.org") << QStringLiteral("http://www.example.org");
    // For these schemes, for text with no address, and for a link field to a file URL, nothing may
    // open; a link field with an https target opens that target.
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << QString();
    QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << QString();
    QTest::newRow("no address") << QStringLiteral("just words here") << QString();
    QTest::newRow("link field to a program")
        << QStringLiteral("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"file:///bin/sh\"}{\\fldrslt click}}}") << QString();
    QTest::newRow("link field") << QStringLiteral("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"https://example.org/\"}{\\fldrslt click}}}")
                                << QStringLiteral("https://example.org/");
}

void TestNote::webAddresses()
{
    QFETCH(QString, text);
    QFETCH(QString, url);
    FakeBinding memo;
    memo.stored = text;
    TNoteForm form;
    form.Editor->SetBinding(&memo);
    form.resize(600, 300);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QList<QUrl> opened;
    // OpenUrl is a replaceable static function. The test swaps in one that records each URL, and
    // restores the old one right after the click so later tests get it back.
    const auto saved = TDBRichEdit::OpenUrl;
    TDBRichEdit::OpenUrl = [&](const QUrl &u) {
        opened << u;
        return true;
    };
    // Click into the address when there is one, else near the end.
    const QString plain = form.Editor->document()->toPlainText();
    // "xampl" occurs inside every address in the rows, so the click lands in the link. In the
    // link-field row the text is "click", so indexOf gives -1 and the fallback applies: 5
    // characters - 3 = position 2.
    const int inUrl = url.isEmpty() ? -1 : int(plain.indexOf(QStringLiteral("xampl")));
    const int pos = inUrl >= 0 ? inUrl : std::max(0, int(plain.size()) - 3);
    const QRect r = form.Editor->cursorRect([&] {
        QTextCursor c(form.Editor->document());
        c.setPosition(pos);
        return c;
    }());
    // The point 2 pixels right of the caret rectangle's centre lies over the character after pos.
    QTest::mouseClick(form.Editor->viewport(), Qt::LeftButton, {}, r.center() + QPoint(2, 0));
    TDBRichEdit::OpenUrl = saved;
    if (url.isEmpty()) {
        QVERIFY(opened.isEmpty());
    } else {
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first(), QUrl(url));
    }
    form.hide();
}

// Binds the editor to a real table through a data source instead of FakeBinding.
void TestNote::boundToDataSet()
{
    QTemporaryDir dir;
    platform::db::TSession session;
    session.OpenFile(dir.filePath(QStringLiteral("notes.db")), true);
    session.ExecSQL(QStringLiteral("CREATE TABLE \"Info\" (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Info\" TEXT)"));
    session.ExecSQL(QStringLiteral("INSERT INTO \"Info\" (\"Info\") VALUES ('plain first note')"));
    // The first row holds plain text and the second RTF; the editor shows both as plain text.
    session.ExecSQL(QStringLiteral("INSERT INTO \"Info\" (\"Info\") VALUES ('{\\rtf1 second {\\b note}}')"));
    platform::db::TTable table(&session);
    table.TableName = QStringLiteral("Info");
    table.Open();
    platform::db::TDataSource ds;
    ds.SetDataSet(&table);

    TNoteForm form;
    form.Editor->SetDataSource(&ds);
    QCOMPARE(form.Editor->document()->toPlainText(), QStringLiteral("plain first note"));
    table.Next(); // the editor follows the record
    QCOMPARE(form.Editor->document()->toPlainText(), QStringLiteral("second note"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(form.Editor, QStringLiteral("!"));
    // Typing puts the table into edit state; closing the form posts the edit and returns the table
    // to browse state.
    QCOMPARE(table.State(), platform::db::dsEdit);
    QVERIFY(form.close());
    QCOMPARE(table.State(), platform::db::dsBrowse);
    const QString stored = session.SelectValue(QStringLiteral("SELECT \"Info\" FROM \"Info\" WHERE \"ID\" = 2")).toString();
    // Row 2 is stored as RTF after the edit. Row 1 was never edited and keeps its plain text.
    QVERIFY(platform::rtf::isRtf(stored));
    QCOMPARE(platform::rtf::memoPlainText(stored), QStringLiteral("second note!"));
    QCOMPARE(session.SelectValue(QStringLiteral("SELECT \"Info\" FROM \"Info\" WHERE \"ID\" = 1")).toString(),
             QStringLiteral("plain first note"));
}

// Checks EnsureNoteRow for books whose InfoID points to an Info row, is 0, or is NULL.
void TestNote::noteRowForRecordWithout()
{
    QTemporaryDir dir;
    platform::db::TSession session;
    session.OpenFile(dir.filePath(QStringLiteral("books.db")), true);
    session.ExecSQL(QStringLiteral("CREATE TABLE \"Books\" (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Title\" TEXT, \"InfoID\" INTEGER)"));
    session.ExecSQL(QStringLiteral("CREATE TABLE \"Info\" (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Info\" TEXT)"));
    session.ExecSQL(QStringLiteral("INSERT INTO \"Info\" (\"Info\") VALUES ('note of the first')"));
    session.ExecSQL(QStringLiteral("INSERT INTO \"Books\" (\"Title\", \"InfoID\") VALUES ('First', 1)"));
    session.ExecSQL(QStringLiteral("INSERT INTO \"Books\" (\"Title\", \"InfoID\") VALUES ('Second', 0)"));
    session.ExecSQL(QStringLiteral("INSERT INTO \"Books\" (\"Title\") VALUES ('Third')"));
    platform::db::TTable books(&session);
    books.TableName = QStringLiteral("Books");
    books.Open();
    platform::db::TDataSource dsBooks;
    dsBooks.SetDataSet(&books);
    platform::db::TTable info(&session);
    info.TableName = QStringLiteral("Info");
    // The info table is a detail of books: its ID is matched against the current book's InfoID, so
    // it shows at most that book's single note row.
    info.IndexFieldNames = QStringLiteral("ID");
    info.MasterFields = QStringLiteral("InfoID");
    info.SetMasterSource(&dsBooks);
    info.Open();

    // A book with a note row keeps it.
    QCOMPARE(EnsureNoteRow(&books, &info), 1);
    QCOMPARE(session.SelectValue(QStringLiteral("SELECT COUNT(*) FROM \"Info\"")).toInt(), 1);

    // InfoID 0 and an empty InfoID both get a new row, and the info table shows it.
    for (const QString &title : {QStringLiteral("Second"), QStringLiteral("Third")}) {
        QVERIFY(books.Locate(QStringLiteral("Title"), title));
        // For InfoID 0 or NULL, a new Info row is inserted and its id is written to the book and
        // posted; the detail table then shows that new row.
        const qint64 id = EnsureNoteRow(&books, &info);
        QVERIFY(id > 1);
        QCOMPARE(books.State(), platform::db::dsBrowse);
        QCOMPARE(books.FieldByName(QStringLiteral("InfoID"))->getAsLargeInt(), id);
        QCOMPARE(session.SelectValue(QStringLiteral("SELECT \"InfoID\" FROM \"Books\" WHERE \"Title\" = ?"), {title}).toLongLong(), id);
        QCOMPARE(info.MasterSource(), &dsBooks);
        QCOMPARE(info.RecordCount(), 1);
        QCOMPARE(info.FieldByName(QStringLiteral("ID"))->getAsLargeInt(), id);
    }
    // One new row for each of the two books without a note, added to the existing one: 1 + 2 = 3.
    QCOMPARE(session.SelectValue(QStringLiteral("SELECT COUNT(*) FROM \"Info\"")).toInt(), 3);

    // The note editor bound to the info table writes into the new row.
    TNoteForm form;
    platform::db::TDataSource dsInfo;
    dsInfo.SetDataSet(&info);
    // After the loop the current book is "Third", so the editor is bound to its newly created note
    // row.
    form.Editor->SetDataSource(&dsInfo);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::keyClicks(form.Editor, QStringLiteral("third note"));
    // Exit posts the typed text, and the join confirms that it landed in the row linked to
    // "Third".
    form.cmdExit->click();
    QCOMPARE(platform::rtf::memoPlainText(session.SelectValue(
                 QStringLiteral("SELECT i.\"Info\" FROM \"Info\" i JOIN \"Books\" b ON b.\"InfoID\" = i.\"ID\" WHERE b.\"Title\" = 'Third'")).toString()),
             QStringLiteral("third note"));
}

// Creates the application object that widget tests need, then runs every slot of TestNote.
QTEST_MAIN(TestNote)
#include "test_note.moc"
