/*
 * Tests the RTF reader and writer from platform/rtf/Rtf.h using Qt Test. In the round-trip tests,
 * documents built with QTextCursor are written with writeRtf, read back with readRtf and compared
 * through describe() and textOf(). Those two helpers reduce a QTextDocument to comparable strings
 * of block headers, formatting runs and raw text. Hand-written RTF byte strings and LibreOffice
 * fixture files check reading alone. Malformed and oversized inputs must still read to the
 * expected text and survive another write and read, and the memo functions are checked on plain
 * and RTF strings.
 */
#include "platform/rtf/Rtf.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QtTest>

#include <functional>

using namespace platform::rtf;

namespace {

// One line per run of equal formatting, one header per block: what a round trip must keep.
QString describe(const QTextDocument &doc)
{
    QStringList out;
    // Unset families and sizes fall back to the document default below, so a run with no explicit
    // font and one that names the default font describe alike.
    const QString defFamily = doc.defaultFont().family();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        // Alignment is masked to its horizontal bits and lengths are rounded to whole units, so
        // vertical flags and small fractional differences don't count as mismatches.
        QString head = QStringLiteral("P align=%1 fi=%2 li=%3 ri=%4")
                           .arg(int(bf.alignment() & Qt::AlignHorizontal_Mask))
                           .arg(qRound(bf.textIndent()))
                           .arg(qRound(bf.leftMargin()))
                           .arg(qRound(bf.rightMargin()));
        if (QTextList *l = b.textList())
            head += QStringLiteral(" list=%1").arg(int(l->format().style()));
        out << head;
        QString lastKey, run;
        // Emits the collected text under its key and empties it; a block with no text adds only
        // its header line.
        auto flush = [&] {
            if (!run.isEmpty())
                out << QStringLiteral("  [%1] %2").arg(lastKey, run);
            run.clear();
        };
        // Adjacent fragments with equal keys are merged into one run, so how Qt splits fragments
        // doesn't change the description.
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QStringList fam = f.fontFamilies().toStringList();
            const QString key =
                QStringLiteral("%1 %2 b%3 i%4 u%5 s%6 fg%7 bg%8 v%9 a%10")
                    .arg(fam.isEmpty() ? defFamily : fam.first())
                    .arg(f.fontPointSize() > 0 ? f.fontPointSize() : doc.defaultFont().pointSizeF())
                    .arg(f.fontWeight() >= QFont::DemiBold)
                    .arg(f.fontItalic())
                    .arg(f.fontUnderline())
                    .arg(f.fontStrikeOut())
                    .arg(f.foreground().style() == Qt::NoBrush ? QStringLiteral("-") : f.foreground().color().name())
                    .arg(f.background().style() == Qt::NoBrush ? QStringLiteral("-") : f.background().color().name())
                    .arg(int(f.verticalAlignment()))
                    .arg(f.isAnchor() ? f.anchorHref() : QString());
            if (key != lastKey)
                flush();
            lastKey = key;
            run += it.fragment().text();
        }
        flush();
    }
    return out.join(QLatin1Char('\n'));
}

// The text with line separators and no-break spaces kept (toPlainText() folds them).
QString textOf(const QTextDocument &doc)
{
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        blocks << b.text();
    return blocks.join(QLatin1Char('\n'));
}

// Returns an empty array when the file can't be opened, which callers treat as a missing fixture;
// CATALOG_SOURCE_DIR must expand to a string literal for the concatenation to compile.
QByteArray fixture(const QString &name)
{
    QFile f(QStringLiteral(CATALOG_SOURCE_DIR "/tests/platform/rtf/fixtures/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

using Build = std::function<void(QTextCursor &)>;

// "plain " + the feature applied to "word" + " plain"
Build charFeature(std::function<void(QTextCharFormat &)> set)
{
    // set is captured by value so the returned function can run after charFeature has returned.
    return [set](QTextCursor &c) {
        c.insertText(QStringLiteral("plain "));
        QTextCharFormat f;
        set(f);
        c.insertText(QStringLiteral("word"), f);
        // The explicit empty format keeps the trailing text free of the feature, so only "word"
        // carries it and both of its edges are tested.
        c.insertText(QStringLiteral(" plain"), QTextCharFormat());
    };
}

// Builds three paragraphs where only the middle one carries the block format, checking that it is
// written and that it doesn't spread to its neighbours.
Build blockFeature(std::function<void(QTextBlockFormat &)> set)
{
    return [set](QTextCursor &c) {
        c.insertText(QStringLiteral("first"));
        QTextBlockFormat bf;
        set(bf);
        // insertBlock gives bf to the new block holding "second paragraph"; the next insertBlock
        // passes a default format so "third" doesn't inherit it.
        c.insertBlock(bf);
        c.insertText(QStringLiteral("second paragraph"));
        c.insertBlock(QTextBlockFormat());
        c.insertText(QStringLiteral("third"));
    };
}

} // namespace

// Lets std::function values live in QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(Build)

class TestRtf : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs each private slot as a test; a slot named name_data fills the row table that
    // QFETCH reads inside name.
    void roundTrip_data();
    void roundTrip();
    void writerOutputIsAscii();
    void reads_data();
    void reads();
    void readsFormatting();
    void malformed_data();
    void malformed();
    void deepNestingAndHugeInput();
    void libreOffice_data();
    void libreOffice();
    void libreOfficeFormatting();
    void memo_data();
    void memo();
};

void TestRtf::roundTrip_data()
{
    QTest::addColumn<Build>("build");
    QTest::newRow("font family") << charFeature([](QTextCharFormat &f) { f.setFontFamilies({"Courier New"}); });
    QTest::newRow("font size") << charFeature([](QTextCharFormat &f) { f.setFontPointSize(17); });
    // 9.5 points checks half-point sizes, since \fs counts half points, as \fs28 giving 14 in
    // readsFormatting shows.
    QTest::newRow("half point size") << charFeature([](QTextCharFormat &f) { f.setFontPointSize(9.5); });
    QTest::newRow("bold") << charFeature([](QTextCharFormat &f) { f.setFontWeight(QFont::Bold); });
    QTest::newRow("italic") << charFeature([](QTextCharFormat &f) { f.setFontItalic(true); });
    QTest::newRow("underline") << charFeature([](QTextCharFormat &f) { f.setFontUnderline(true); });
    QTest::newRow("strike-out") << charFeature([](QTextCharFormat &f) { f.setFontStrikeOut(true); });
    QTest::newRow("text colour") << charFeature([](QTextCharFormat &f) { f.setForeground(QColor(128, 0, 0)); });
    QTest::newRow("background colour") << charFeature([](QTextCharFormat &f) { f.setBackground(QColor(255, 255, 0)); });
    // Equal foreground and background values must both survive, each restored to its own role.
    QTest::newRow("both colours, same value") << charFeature([](QTextCharFormat &f) {
        f.setForeground(QColor(0, 128, 128));
        f.setBackground(QColor(0, 128, 128));
    });
    QTest::newRow("superscript") << charFeature([](QTextCharFormat &f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); });
    QTest::newRow("subscript") << charFeature([](QTextCharFormat &f) { f.setVerticalAlignment(QTextCharFormat::AlignSubScript); });
    QTest::newRow("everything at once") << charFeature([](QTextCharFormat &f) {
        f.setFontFamilies({"Times New Roman"});
        f.setFontPointSize(14);
        f.setFontWeight(QFont::Bold);
        f.setFontItalic(true);
        f.setFontUnderline(true);
        f.setForeground(Qt::blue);
        f.setBackground(Qt::yellow);
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    });
    QTest::newRow("link") << charFeature([](QTextCharFormat &f) {
        f.setAnchor(true);
        // The URL holds braces, which RTF treats as grouping, and query characters, so escaping
        // inside a link is exercised.
        f.setAnchorHref("https://example.org/a?b=c&d={e}");
    });
    QTest::newRow("centre") << blockFeature([](QTextBlockFormat &b) { b.setAlignment(Qt::AlignHCenter); });
    QTest::newRow("right") << blockFeature([](QTextBlockFormat &b) { b.setAlignment(Qt::AlignRight); });
    QTest::newRow("justify") << blockFeature([](QTextBlockFormat &b) { b.setAlignment(Qt::AlignJustify); });
    // 24 units is 360 twips at the 15-to-1 ratio the reading tests use, so the conversion is
    // exact.
    QTest::newRow("first-line indent") << blockFeature([](QTextBlockFormat &b) { b.setTextIndent(24); });
    QTest::newRow("hanging indent") << blockFeature([](QTextBlockFormat &b) {
        // A negative indent with a larger left margin forms a hanging indent: -20 and 40 units are
        // -300 and 600 twips.
        b.setTextIndent(-20);
        b.setLeftMargin(40);
    });
    QTest::newRow("right indent") << blockFeature([](QTextBlockFormat &b) { b.setRightMargin(60); });
    // The list sits between plain paragraphs; the default format on the last insertBlock takes
    // "after" out of the list, so list membership must end where it did.
    QTest::newRow("bullets") << Build([](QTextCursor &c) {
        c.insertText("before");
        c.insertBlock();
        QTextListFormat lf;
        lf.setStyle(QTextListFormat::ListDisc);
        c.createList(lf);
        c.insertText("one");
        c.insertBlock();
        c.insertText("two");
        c.insertBlock(QTextBlockFormat());
        c.insertText("after");
    });
    // A list starting in the very first block has no preceding paragraph to attach to.
    QTest::newRow("numbered list") << Build([](QTextCursor &c) {
        QTextListFormat lf;
        lf.setStyle(QTextListFormat::ListDecimal);
        c.createList(lf);
        c.insertText("one");
        c.insertBlock();
        c.insertText("two");
    });
    QTest::newRow("line break and tabs") << Build([](QTextCursor &c) {
        // QChar::LineSeparator (U+2028) is how QTextDocument stores a line break inside a
        // paragraph; textOf keeps it for the comparison.
        c.insertText(QStringLiteral("a\tb") + QChar::LineSeparator + QStringLiteral("c\t\td"));
    });
    // Two empty blocks in the middle and one at the end check that empty paragraphs are neither
    // merged nor dropped.
    QTest::newRow("empty paragraphs") << Build([](QTextCursor &c) {
        c.insertText("a");
        c.insertBlock();
        c.insertBlock();
        c.insertText("b");
        c.insertBlock();
    });
    // Even an empty document must yield output that isRtf accepts and that reads back to one empty
    // block.
    QTest::newRow("empty document") << Build([](QTextCursor &) {});
    QTest::newRow("special characters") << Build([](QTextCursor &c) {
        // Backslash and braces need RTF escaping, and the no-break space is one that toPlainText
        // would fold, which textOf avoids.
        c.insertText(QStringLiteral("a\\b {c} d") + QChar(0x00A0) + QStringLiteral("e") + QChar(0x2011) + "f");
    });
    QTest::newRow("Cyrillic") << Build([](QTextCursor &c) { c.insertText(QStringLiteral("Съешь же ещё этих булок, Ёж!")); });
    QTest::newRow("Western accents") << Build([](QTextCursor &c) { c.insertText(QStringLiteral("café naïve Straße €5")); });
    QTest::newRow("CJK and emoji") << Build([](QTextCursor &c) { c.insertText(QStringLiteral("漢字 かな 😀 end")); });
    // In a font table ';' ends a name and braces group, so a family containing braces checks
    // escaping inside the table.
    QTest::newRow("font names with braces and semicolons") << charFeature([](QTextCharFormat &f) { f.setFontFamilies({"Odd {Font}"}); });
}

void TestRtf::roundTrip()
{
    QFETCH(Build, build);
    QTextDocument original;
    QTextCursor c(&original);
    // The build runs on a cursor at the start of an empty document.
    build(c);
    const QByteArray rtf = writeRtf(&original);
    QVERIFY(isRtf(rtf));
    QTextDocument back;
    readRtf(rtf, &back);
    // Formatting is compared before text, so a lost format is reported with both descriptions
    // printed.
    QCOMPARE(describe(back), describe(original));
    QCOMPARE(textOf(back), textOf(original));
    // A second trip changes nothing more.
    QCOMPARE(writeRtf(&back), rtf);
}

void TestRtf::writerOutputIsAscii()
{
    QTextDocument doc;
    QTextCursor(&doc).insertText(QStringLiteral("Ёлка café 漢 😀"));
    const QByteArray rtf = writeRtf(&doc);
    for (char ch : rtf)
        QVERIFY2(static_cast<unsigned char>(ch) < 0x80, rtf.constData());
    QVERIFY(rtf.contains("\\u1025?"));     // no Western form
    QVERIFY(rtf.contains("\\u233\\'e9")); // é with its Western fallback
}

void TestRtf::reads_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    // What the old rich-edit control wrote on a Russian system.
    QTest::newRow("rich edit, Cyrillic code page")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\fnil\\fcharset204 Tahoma;}}\r\n"
                      "\\viewkind4\\uc1\\pard\\f0\\fs16\\'cf\\'f0\\'e8\\'ec\\'e5\\'f0 \\b text\\b0\\par\r\n}\r\n")
        << QStringLiteral("Пример text");
    // The font's \fcharset decides how \' bytes decode and overrides \ansicpg: the same escaped
    // byte reads as é under \f0 and as й under \f1 with charset 204.
    QTest::newRow("font charset over ansicpg")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}\\f0 \\'e9 \\f1 \\'e9}")
        << QStringLiteral("é й");
    QTest::newRow("unicode with fallback skipped")
        << QByteArray("{\\rtf1 \\u1055?\\u1088\\'3f\\uc2\\u1080??\\uc0\\u1074 x}") << QStringLiteral("Привx");
    QTest::newRow("fallback control word skipped")
        << QByteArray("{\\rtf1 \\u8220\\ldblquote x\\u8221\\rdblquote}") << QStringLiteral("“x”");
    QTest::newRow("negative unicode and surrogates")
        << QByteArray("{\\rtf1 \\u-3913?\\u-10179?\\u-8704?}") << (QStringLiteral("\uF0B7") + QString::fromUtf8("😀"));
    // \* marks a destination that may be ignored; everything up to its closing brace, nested
    // groups included, is dropped.
    QTest::newRow("unknown starred destination skipped")
        << QByteArray("{\\rtf1 a{\\*\\unknowndest hidden {nested} text}b}") << QStringLiteral("ab");
    // Info, stylesheet, picture, header and footnote groups are dropped even without \*, as none
    // of them is body text.
    QTest::newRow("known destinations skipped")
        << QByteArray("{\\rtf1{\\info{\\title T}{\\author A}}{\\stylesheet{\\s0 Normal;}}a{\\pict\\pngblip 89504e47}b"
                      "{\\header head}{\\footnote note}c}")
        << QStringLiteral("abc");
    // After \bin5 and its space, five bytes are raw data, so the braces among them don't count;
    // "b" still lies inside the skipped group and only "c" follows it.
    QTest::newRow("binary data skipped") << QByteArray("{\\rtf1 a{\\*\\blob\\bin5 }}{x}b}c") << QStringLiteral("ac");
    // Outside a destination, \bin3 skips exactly three bytes, so "b" after them is text again.
    QTest::newRow("binary data in text skipped") << QByteArray("{\\rtf1 a\\bin3 xyzb}") << QStringLiteral("ab");
    QTest::newRow("paragraphs, lines, tabs")
        << QByteArray("{\\rtf1 one\\par two\\line three\\tab four\\par\n}")
        << (QStringLiteral("one\ntwo") + QChar::LineSeparator + QStringLiteral("three\tfour"));
    // \~ is a no-break space, and \emdash, \endash and \bullet become their characters.
    QTest::newRow("escaped specials")
        << QByteArray("{\\rtf1 \\{a\\}\\\\ b\\~c\\emdash d\\endash e\\bullet}") << QStringLiteral("{a}\\ b\u00A0c—d–e•");
    // Raw CR and LF in the source are not text.
    QTest::newRow("newline in source is no text") << QByteArray("{\\rtf1 ab\r\ncd}") << QStringLiteral("abcd");
    // A backslash followed by a newline acts as \par.
    QTest::newRow("escaped newline is a paragraph") << QByteArray("{\\rtf1 ab\\\ncd}") << QStringLiteral("ab\ncd");
    // \v hides text until its group ends.
    QTest::newRow("hidden text") << QByteArray("{\\rtf1 a{\\v secret}b}") << QStringLiteral("ab");
    // Only the \fldrslt text of a field is shown; the \fldinst instruction with its URL isn't
    // text.
    QTest::newRow("field result kept, instruction dropped")
        << QByteArray("{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"http://x.org\"}{\\fldrslt site}} now}")
        << QStringLiteral("see site now");
    // \pntext holds a bullet already drawn for older readers; dropping it keeps the marker out of
    // the text.
    QTest::newRow("list text is not doubled")
        << QByteArray("{\\rtf1 {\\pntext\\f0\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf0{\\pntxtb\\'B7}}item\\par}")
        << QStringLiteral("item");
    // Each \cell ends with a tab and each \row with a paragraph break.
    QTest::newRow("table cells") << QByteArray("{\\rtf1\\trowd a\\cell b\\cell\\row c}") << QStringLiteral("a\tb\t\nc");
    // \mac selects the Mac Roman code page for \' bytes.
    QTest::newRow("mac code page") << QByteArray("{\\rtf1\\mac \\'8e}") << QStringLiteral("é");
    // Under code page 932 pairs of escaped bytes combine into single characters.
    QTest::newRow("Shift_JIS bytes") << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'93\\'fa\\'96\\'7b}") << QStringLiteral("日本");
    // Raw bytes of 0x80 and above are decoded through the code page as well.
    QTest::newRow("raw 8-bit text") << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \xcf\xf0\xe8}") << QStringLiteral("При");
    // Reading continues after the outer group closes, keeping trailing text.
    QTest::newRow("text after the closing brace kept") << QByteArray("{\\rtf1 a}b") << QStringLiteral("ab");
}

void TestRtf::reads()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QTextDocument doc;
    readRtf(rtf, &doc);
    // textOf keeps line separators and no-break spaces, so expected strings compare exactly.
    QCOMPARE(textOf(doc), text);
}

void TestRtf::readsFormatting()
{
    // Font 1's name contains an \*\falt group that must not leak into the family name.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1\\fswiss Courier New{\\*\\falt Courier};}}"
        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
        "\\pard\\qc\\fi-240\\li480\\ri360\\f1\\fs28\\b\\cf1\\highlight2 A\\plain\\cb1 B\\plain\\chcbpat2 C"
        "\\plain\\up6 D\\dn4 E\\nosupersub F\\ul G\\ulnone H\\uldb I\\ul0 J\\par}";
    QTextDocument doc;
    readRtf(rtf, &doc);
    QCOMPARE(doc.toPlainText(), QStringLiteral("ABCDEFGHIJ"));
    const QTextBlock b = doc.begin();
    QCOMPARE(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // Lengths are twips divided by 15: \fi-240 gives -16, \li480 gives 32 and \ri360 gives 24.
    QCOMPARE(b.blockFormat().textIndent(), -16.0);
    QCOMPARE(b.blockFormat().leftMargin(), 32.0);
    QCOMPARE(b.blockFormat().rightMargin(), 24.0);
    // A cursor's charFormat is that of the character before it, so pos + 1 reads the character at
    // pos; letters A to J sit at positions 0 to 9.
    auto at = [&](int pos) {
        QTextCursor c(&doc);
        c.setPosition(pos + 1);
        return c.charFormat();
    };
    QCOMPARE(at(0).fontFamilies().toStringList().value(0), QStringLiteral("Courier New"));
    // \fs counts half points, so \fs28 gives 14.
    QCOMPARE(at(0).fontPointSize(), 14.0);
    QVERIFY(at(0).fontWeight() >= QFont::Bold);
    // The colour table's first entry is empty, so index 1 is red and index 2 blue: \cf1 is red
    // text, \highlight2 a blue background.
    QCOMPARE(at(0).foreground().color(), QColor(255, 0, 0));
    QCOMPARE(at(0).background().color(), QColor(0, 0, 255));
    QCOMPARE(at(1).fontFamilies().toStringList().value(0), QStringLiteral("Arial")); // \plain: default font
    // \plain resets the size as well, here to 12 points.
    QCOMPARE(at(1).fontPointSize(), 12.0);
    // \cb1 and \chcbpat2 also set the background from the same table.
    QCOMPARE(at(1).background().color(), QColor(255, 0, 0));
    QCOMPARE(at(2).background().color(), QColor(0, 0, 255));
    QCOMPARE(at(3).verticalAlignment(), QTextCharFormat::AlignSuperScript);
    QCOMPARE(at(4).verticalAlignment(), QTextCharFormat::AlignSubScript);
    QCOMPARE(at(5).verticalAlignment(), QTextCharFormat::AlignNormal);
    QVERIFY(at(6).fontUnderline());
    QVERIFY(!at(7).fontUnderline());
    QVERIFY(at(8).fontUnderline());
    QVERIFY(!at(9).fontUnderline());
}

void TestRtf::malformed_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    // Unclosed groups still yield their text when input ends.
    QTest::newRow("missing closing braces") << QByteArray("{\\rtf1 {\\b bold {\\i both") << QStringLiteral("bold both");
    QTest::newRow("extra closing braces") << QByteArray("{\\rtf1 a}}}}b}") << QStringLiteral("ab");
    QTest::newRow("truncated control word") << QByteArray("{\\rtf1 text\\pa") << QStringLiteral("text");
    QTest::newRow("truncated hex") << QByteArray("{\\rtf1 text\\'4") << QStringLiteral("text");
    // Non-hex characters after \' are kept as text.
    QTest::newRow("bad hex") << QByteArray("{\\rtf1 a\\'zzb}") << QStringLiteral("azzb");
    QTest::newRow("lone backslash at end") << QByteArray("{\\rtf1 text\\") << QStringLiteral("text");
    // Huge numeric parameters must leave the text intact.
    QTest::newRow("huge font size") << QByteArray("{\\rtf1\\fs99999999999999999999 big}") << QStringLiteral("big");
    QTest::newRow("huge negative indent") << QByteArray("{\\rtf1\\li-99999999999\\fi-2147483648 x\\par}") << QStringLiteral("x");
    QTest::newRow("huge unicode") << QByteArray("{\\rtf1 \\u99999999999?a}") << QStringLiteral("?a");
    QTest::newRow("huge uc skips at most the group") << QByteArray("{\\rtf1 {\\uc2147483647\\u65 abc}def}") << QStringLiteral("Adef");
    QTest::newRow("huge colour and font indices")
        << QByteArray("{\\rtf1{\\colortbl;\\red999\\green-5\\blue300;}\\cf2147483647\\highlight99\\f88888 x}") << QStringLiteral("x");
    QTest::newRow("huge bin length") << QByteArray("{\\rtf1 a\\bin99999999999") << QStringLiteral("a");
    // A 500-letter control word is dropped whole, and the text after its delimiter is kept.
    QTest::newRow("over-long control word") << QByteArray("{\\rtf1 \\") + QByteArray(500, 'x') + " y}" << QStringLiteral("y");
    QTest::newRow("unknown destination never closed")
        << QByteArray("{\\rtf1 a{\\*\\unknown b") << QStringLiteral("a");
    // With only an unclosed font table there is no body text.
    QTest::newRow("font table never closed") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial") << QString();
    // The explicit length keeps the embedded NUL, where the C-string constructor would stop; the
    // reader drops it.
    QTest::newRow("NUL bytes") << QByteArray("{\\rtf1 a\0b}", 10) << QStringLiteral("ab");
    QTest::newRow("header only") << QByteArray("{\\rtf") << QString();
    // \ls names a list override never defined; the paragraph reads as plain text.
    QTest::newRow("reference to missing list") << QByteArray("{\\rtf1\\ls7 item\\par}") << QStringLiteral("item");
    // Found by fuzzing: the list key of the largest override number overflowed.
    QTest::newRow("huge list override") << QByteArray("{\\rtf1\\ls2147483647\\ilvl8 item\\par}") << QStringLiteral("item");
    QTest::newRow("huge list override in its table")
        << QByteArray("{\\rtf1{\\*\\listoverridetable{\\listoverride\\listid5\\ls2147483647}}\\ls2147483647 item\\par}")
        << QStringLiteral("item");
}

void TestRtf::malformed()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QTextDocument doc;
    readRtf(rtf, &doc);
    QCOMPARE(textOf(doc), text);
    // Whatever was read can be written and read again.
    QTextDocument again;
    readRtf(writeRtf(&doc), &again);
    QCOMPARE(textOf(again), text);
}

void TestRtf::deepNestingAndHugeInput()
{
    // 200000 nested groups must read in full, with the inner text kept and every closing brace
    // matched.
    QByteArray deep = "{\\rtf1 start";
    deep += QByteArray(200000, '{');
    deep += "inner";
    deep += QByteArray(200000, '}');
    deep += "end}";
    QTextDocument doc;
    readRtf(deep, &doc);
    QCOMPARE(doc.toPlainText(), QStringLiteral("startinnerend"));

    QByteArray many = "{\\rtf1 ";
    for (int i = 0; i < 20000; ++i)
        many += "{\\b x}\\par ";
    many += "}";
    // doc is reused, so the count shows reading replaces earlier content and that the last \par
    // adds no empty block.
    readRtf(many, &doc);
    QCOMPARE(doc.blockCount(), 20000);
}

void TestRtf::libreOffice_data()
{
    // Each row names a fixture file and its expected paragraphs, one list entry per block.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("formatting") << QStringLiteral("formatting.rtf")
                                << QStringList{QStringLiteral("Centred title"),
                                               QStringLiteral("Plain bold italic underlined red marked E=mc2 H2O"),
                                               QStringLiteral("Right side"),
                                               QStringLiteral("Hanging indent paragraph with enough words to wrap around the line at least once when it is shown."),
                                               QStringLiteral("First item"),
                                               QStringLiteral("Second item"),
                                               QStringLiteral("Кириллица: съешь же ещё этих мягких французских булок"),
                                               QStringLiteral("Line one") + QChar::LineSeparator + QStringLiteral("Line two"),
                                               QStringLiteral("Courier fourteen")};
    QTest::newRow("lists and links") << QStringLiteral("lists.rtf")
                                     << QStringList{QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three"),
                                                    QStringLiteral("See the page now."), QStringLiteral("Justified text."),
                                                    QStringLiteral("Col1    Col2    Col3"),
                                                    QStringLiteral("Greek αβγ and dash – and quote “x”.")};
    QTest::newRow("tabs") << QStringLiteral("tabs.rtf")
                          << QStringList{QStringLiteral("Name\tYear\tPages"), QStringLiteral("War and Peace\t1869\t1225"),
                                         QStringLiteral("Преступление и наказание\t1866\t671")};
}

void TestRtf::libreOffice()
{
    QFETCH(QString, file);
    QFETCH(QStringList, lines);
    const QByteArray data = fixture(file);
    // An empty result means the fixture couldn't be opened, so the failure prints the file name.
    QVERIFY2(!data.isEmpty(), qPrintable(file));
    QTextDocument doc;
    readRtf(data, &doc);
    QCOMPARE(textOf(doc).split(QLatin1Char('\n')), lines);
}

void TestRtf::libreOfficeFormatting()
{
    QTextDocument doc;
    readRtf(fixture(QStringLiteral("formatting.rtf")), &doc);
    // Word boundaries stop a word from matching inside a longer one, and the position one past the
    // match start yields the format of its first character.
    auto findChar = [&](const QString &word) {
        QTextCursor c = doc.find(QRegularExpression(QStringLiteral("\\b") + word + QStringLiteral("\\b")));
        QTextCursor at(&doc);
        at.setPosition(c.selectionStart() + 1);
        return std::make_pair(at.charFormat(), at.blockFormat());
    };
    QCOMPARE(findChar("Centred").second.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QVERIFY(findChar("Centred").first.fontWeight() >= QFont::Bold);
    QVERIFY(findChar("bold").first.fontWeight() >= QFont::Bold);
    QVERIFY(findChar("Plain").first.fontWeight() < QFont::Bold);
    QVERIFY(findChar("italic").first.fontItalic());
    QVERIFY(findChar("underlined").first.fontUnderline());
    QCOMPARE(findChar("red").first.foreground().color(), QColor(255, 0, 0));
    QCOMPARE(findChar("marked").first.background().color(), QColor(255, 255, 0));
    QCOMPARE(findChar("Right side").second.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // Expected lengths are twips divided by 15 and rounded: 1134/15 = 75.6 gives 76, and -567/15 =
    // -37.8 gives -38.
    QCOMPARE(qRound(findChar("Hanging").second.leftMargin()), qRound(1134 / 15.0));
    QCOMPARE(qRound(findChar("Hanging").second.textIndent()), qRound(-567 / 15.0));
    QCOMPARE(findChar("Courier").first.fontFamilies().toStringList().value(0), QStringLiteral("Courier New"));
    QCOMPARE(findChar("Courier").first.fontPointSize(), 14.0);

    QTextCursor sup = doc.find("mc2");
    QTextCursor c(&doc);
    // selectionEnd sits just after the 2 of "mc2", so the format read is that of the 2.
    c.setPosition(sup.selectionEnd());
    QCOMPARE(c.charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);
    QTextCursor sub = doc.find("H2O");
    // selectionStart + 2 sits just after the 2 of "H2O".
    c.setPosition(sub.selectionStart() + 2);
    QCOMPARE(c.charFormat().verticalAlignment(), QTextCharFormat::AlignSubScript);

    const QTextBlock first = doc.find("First item").block();
    const QTextBlock second = doc.find("Second item").block();
    QVERIFY(first.textList());
    // Both items must share one QTextList, not form two lists of one item.
    QCOMPARE(first.textList(), second.textList());
    QCOMPARE(first.textList()->format().style(), QTextListFormat::ListDisc);
    // The following paragraph is outside the list, so membership ends with the last item.
    QVERIFY(!doc.find("Кириллица").block().textList());

    QTextDocument lists;
    readRtf(fixture(QStringLiteral("lists.rtf")), &lists);
    const QTextBlock one = lists.find("One").block();
    QVERIFY(one.textList());
    QCOMPARE(one.textList()->format().style(), QTextListFormat::ListDecimal);
    // A count of 3 shows all three items joined one list.
    QCOMPARE(one.textList()->count(), 3);
    QTextCursor link = lists.find("the page");
    c = QTextCursor(&lists);
    c.setPosition(link.selectionStart() + 1);
    QCOMPARE(c.charFormat().anchorHref(), QStringLiteral("https://example.org/page"));
    QCOMPARE(lists.find("Justified").blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
}

void TestRtf::memo_data()
{
    // Each row gives a stored memo string and the plain text it must yield.
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("text");
    // A string not starting with an RTF header stays as it is, braces and backslashes included.
    QTest::newRow("plain text stays plain") << QStringLiteral("A note {\\b not rtf}\nsecond line") << QStringLiteral("A note {\\b not rtf}\nsecond line");
    QTest::newRow("plain Cyrillic") << QStringLiteral("Заметка") << QStringLiteral("Заметка");
    QTest::newRow("empty") << QString() << QString();
    // Leading spaces and line breaks are skipped when detecting RTF.
    QTest::newRow("rtf after blanks") << QStringLiteral("  \r\n{\\rtf1 a\\par b}") << QStringLiteral("a\nb");
    // A note whose bytes were turned into Unicode on the way into the database.
    QTest::newRow("rtf holding raw Unicode") << QStringLiteral("{\\rtf1\\ansi\\ansicpg1251 Привет \\'e4\\'e0}") << QStringLiteral("Привет да");
    // A leading byte-order mark doesn't stop detection.
    QTest::newRow("byte-order mark") << (QChar(0xFEFF) + QStringLiteral("{\\rtf1 x}")) << QStringLiteral("x");
}

void TestRtf::memo()
{
    QFETCH(QString, memo);
    QFETCH(QString, text);
    // memoPlainText, loadMemo and saveMemo must agree. Every row, empty and plain ones included,
    // is saved as RTF that reads back to the same text.
    QCOMPARE(memoPlainText(memo), text);
    QTextDocument doc;
    loadMemo(&doc, memo);
    QCOMPARE(doc.toPlainText(), text);
    const QString saved = saveMemo(&doc);
    QVERIFY(isRtf(saved));
    QCOMPARE(memoPlainText(saved), text);
}

// Generates main(), which runs every test slot of TestRtf; the moc include after it is needed
// because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestRtf)
#include "test_rtf.moc"
