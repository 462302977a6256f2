/*
 * A modal note dialog: a TDBRichEdit with a format bar, an indent ruler and an exit button. The
 * controls change the text through handlers wrapped in guarded, which does nothing while
 * m_updating is set. SelectionChange sets m_updating while it copies the caret's format back into
 * those controls, so that copying never reapplies formats. Ruler markers are moved by the drag
 * handlers, and on release the marker positions are turned into indents for the caret's paragraph
 * through noteruler. Exit and finishEditing flush the editor into its binding and post the record.
 */
#include "kit/notes/UNote.h"
#include "kit/controls/FormTexts.h"

#include "kit/controls/FormFont.h"
#include "kit/controls/Guard.h"
#include "kit/controls/Language.h"
#include "kit/controls/mx_formcaption.h"
#include "platform/core/UiService.h"
#include "platform/core/WindowPlacement.h"
#include "platform/db/DataSet.h"

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>

namespace kit {

// Sixteen colours in a fixed order; both colour menus list them in this order.
const QList<QPair<QString, QColor>> &StandardNoteColors()
{
    static const QList<QPair<QString, QColor>> colors = {
        {QStringLiteral("Black"), QColor(0, 0, 0)},       {QStringLiteral("Maroon"), QColor(128, 0, 0)},
        {QStringLiteral("Green"), QColor(0, 128, 0)},     {QStringLiteral("Olive"), QColor(128, 128, 0)},
        {QStringLiteral("Navy"), QColor(0, 0, 128)},      {QStringLiteral("Purple"), QColor(128, 0, 128)},
        {QStringLiteral("Teal"), QColor(0, 128, 128)},    {QStringLiteral("Gray"), QColor(128, 128, 128)},
        {QStringLiteral("Silver"), QColor(192, 192, 192)}, {QStringLiteral("Red"), QColor(255, 0, 0)},
        {QStringLiteral("Lime"), QColor(0, 255, 0)},      {QStringLiteral("Yellow"), QColor(255, 255, 0)},
        {QStringLiteral("Blue"), QColor(0, 0, 255)},      {QStringLiteral("Fuchsia"), QColor(255, 0, 255)},
        {QStringLiteral("Aqua"), QColor(0, 255, 255)},    {QStringLiteral("White"), QColor(255, 255, 255)}};
    return colors;
}

QString ColorDisplayName(const QColor &color, bool automatic)
{
    if (automatic || !color.isValid())
        return QStringLiteral("Automatic");
    for (const auto &c : StandardNoteColors())
        if (c.second.rgb() == color.rgb())
            return c.first;
    return {};
}

namespace {

// Small drawn icons, so the bar looks the same with any icon theme.
QIcon lineIcon(Qt::Alignment align, bool bullets = false)
{
    // Four lines at y 3, 6, 9 and 12. A right-aligned line starts at 14-w, a centred one at 8-w/2
    // (width 8 gives 4..12), and a left one at 2. Bullet icons draw a dot at x 2 and a 9-pixel
    // line from x 6.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(QApplication::palette().color(QPalette::WindowText), 1));
    const int widths[] = {12, 8, 12, 6};
    for (int i = 0; i < 4; ++i) {
        const int y = 3 + i * 3;
        int w = bullets ? 9 : widths[i];
        int x = bullets ? 6 : (align & Qt::AlignRight ? 14 - w : align & Qt::AlignHCenter ? 8 - w / 2 : 2);
        if (bullets)
            p.drawRect(2, y - 1, 1, 1);
        p.drawLine(x, y, x + w, y);
    }
    return QIcon(pm);
}

QIcon swatchIcon(const QColor &color, int height)
{
    // The swatch of the old owner-drawn items: 20 pixels wide, framed in the menu-text colour.
    const int h = std::max(8, height);
    QPixmap pm(26, h);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QApplication::palette().color(QPalette::Text));
    p.setBrush(color.isValid() ? color : QApplication::palette().color(QPalette::Base));
    p.drawRect(6, 3, 19, h - 7);
    return QIcon(pm);
}

QToolButton *toolButton(QToolBar *bar, const QString &name, const QString &text, bool checkable)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(text);
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    // The bar's buttons take no focus, so clicking them leaves the editor's focus and selection in
    // place.
    b->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(b);
    return b;
}

} // namespace

template <class F> void TNoteForm::guarded(F &&f)
{
    // Ignored while SelectionChange is syncing the controls, so the syncing does not write formats
    // back into the text.
    if (!m_updating)
        kit::Guarded(this, std::forward<F>(f));
}

TNoteForm::TNoteForm(QWidget *owner, const QString &languageFile) : TEditorDialog(owner)
{
    setObjectName(QStringLiteral("NoteForm"));
    setWindowTitle(QStringLiteral("Примечание"));
    setModal(true);
    resize(620, 440);

    // The bar is built first; buildColorMenu needs the menus that buildFormatBar creates.
    buildFormatBar();
    buildEditorArea();

    buildColorMenu(ColorMenu, false);
    buildColorMenu(BackgroundMenu, true);

    // Texts of the form.
    const TFormTexts texts =
        AttachFormTexts(this, {QStringLiteral("Notes"), languageFile.isEmpty() ? languageFilePath() : languageFile, QString(),
                               true, QStringLiteral("Language1")});
    FormCaption1 = texts.Caption;
    Language1 = texts.Language;
    TranslateFormShowingErrors(this, Language1);
    platform::attachPlacement(this, QStringLiteral("Note"));

    // Connected only after every initial value has been set, so setup itself changes no text.
    connectFormatBar();
    connectEditor();

    // With m_updating set, the cursor signals from these steps reach SelectionChange and return at
    // once; one explicit call follows.
    m_updating = true;
    Editor->moveCursor(QTextCursor::Start);
    Editor->ensureCursorVisible();
    QTextCharFormat normal;
    // Typing starts with normal vertical alignment, neither raised nor lowered.
    normal.setVerticalAlignment(QTextCharFormat::AlignNormal);
    Editor->mergeCurrentCharFormat(normal);
    m_updating = false;
    SelectionChange();
}

// The format bar: font, style, colour, alignment, list and raised or lowered text.
void TNoteForm::buildFormatBar()
{
    FormatBar = new QToolBar(this);
    FormatBar->setObjectName(QStringLiteral("FormatBar"));
    FormatBar->setIconSize(QSize(16, 16));
    FontName = new QFontComboBox(FormatBar);
    FontName->setObjectName(QStringLiteral("FontName"));
    FontName->setFocusPolicy(Qt::ClickFocus);
    FontName->setMaximumWidth(170); // leaves room for every button of the bar in the default width
    FormatBar->addWidget(FontName);
    FontSize = new QSpinBox(FormatBar);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    // The spin box never goes below 1; the handler also ignores sizes of 0 or less.
    FontSize->setRange(1, INT_MAX);
    FontSize->setValue(8);
    FontSize->setMaximumWidth(70);
    FormatBar->addWidget(FontSize);
    FormatBar->addSeparator();
    BoldBtn = toolButton(FormatBar, QStringLiteral("BoldBtn"), QStringLiteral("B"), true);
    QFont bf = BoldBtn->font();
    bf.setBold(true);
    BoldBtn->setFont(bf);
    ItalicBtn = toolButton(FormatBar, QStringLiteral("ItalicBtn"), QStringLiteral("I"), true);
    QFont itf = ItalicBtn->font();
    itf.setItalic(true);
    ItalicBtn->setFont(itf);
    UnderlineBtn = toolButton(FormatBar, QStringLiteral("UnderlineBtn"), QStringLiteral("U"), true);
    QFont uf = UnderlineBtn->font();
    uf.setUnderline(true);
    UnderlineBtn->setFont(uf);
    FormatBar->addSeparator();
    ColorBtn = toolButton(FormatBar, QStringLiteral("ColorBtn"), QStringLiteral("A"), false);
    ColorBtn->setPopupMode(QToolButton::InstantPopup);
    ColorMenu = new QMenu(ColorBtn);
    ColorMenu->setObjectName(QStringLiteral("ColorMenu"));
    ColorBtn->setMenu(ColorMenu);
    BackgroundBtn = toolButton(FormatBar, QStringLiteral("BackgroundBtn"), QString(), false);
    BackgroundBtn->setIcon(swatchIcon(QColor(255, 255, 0), 16));
    BackgroundBtn->setPopupMode(QToolButton::InstantPopup);
    BackgroundMenu = new QMenu(BackgroundBtn);
    BackgroundMenu->setObjectName(QStringLiteral("BackgroundMenu"));
    BackgroundBtn->setMenu(BackgroundMenu);
    FormatBar->addSeparator();
    LeftBtn = toolButton(FormatBar, QStringLiteral("LeftBtn"), QString(), true);
    LeftBtn->setIcon(lineIcon(Qt::AlignLeft));
    // Tags 0, 2 and 1 are read by SetAlignment, which maps 1 to right, 2 to centre and anything
    // else to left.
    LeftBtn->setProperty("Tag", 0);
    CenterBtn = toolButton(FormatBar, QStringLiteral("CenterBtn"), QString(), true);
    CenterBtn->setIcon(lineIcon(Qt::AlignHCenter));
    CenterBtn->setProperty("Tag", 2);
    RightBtn = toolButton(FormatBar, QStringLiteral("RightBtn"), QString(), true);
    RightBtn->setIcon(lineIcon(Qt::AlignRight));
    RightBtn->setProperty("Tag", 1);
    // Exclusive, so SelectionChange's setChecked(true) on one button unchecks the other two.
    auto *alignGroup = new QButtonGroup(this);
    alignGroup->setExclusive(true);
    alignGroup->addButton(LeftBtn);
    alignGroup->addButton(CenterBtn);
    alignGroup->addButton(RightBtn);
    LeftBtn->setChecked(true);
    FormatBar->addSeparator();
    BulletsBtn = toolButton(FormatBar, QStringLiteral("BulletsBtn"), QString(), true);
    BulletsBtn->setIcon(lineIcon(Qt::AlignLeft, true));
    // Superscript and subscript are not in a button group; their shared handler makes them
    // exclusive while still allowing both to be off.
    SuperscriptBtn = toolButton(FormatBar, QStringLiteral("SuperscriptBtn"), QStringLiteral("x²"), true);
    SubscriptBtn = toolButton(FormatBar, QStringLiteral("SubscriptBtn"), QStringLiteral("x₂"), true);
}

// The ruler, the text, the exit button, and the guide line shown while a marker is dragged.
void TNoteForm::buildEditorArea()
{
    Ruler = new TNoteRuler(this);
    Editor = new TDBRichEdit(this);

    cmdExit = new QPushButton(QStringLiteral("Выход"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(FormatBar);
    layout->addWidget(Ruler);
    layout->addWidget(Editor, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(cmdExit);
    layout->addLayout(bottom);

    // A child of the viewport so it is drawn over the text; it passes mouse events through so
    // clicks still reach the text.
    m_guide = new QWidget(Editor->viewport());
    m_guide->setObjectName(QStringLiteral("IndentGuide"));
    m_guide->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_guide->setFixedWidth(1);
    m_guide->setAutoFillBackground(true);
    QPalette gp = m_guide->palette();
    gp.setColor(QPalette::Window, palette().color(QPalette::WindowText));
    m_guide->setPalette(gp);
    m_guide->hide();
}

void TNoteForm::connectFormatBar()
{
    // Toolbar actions.
    connect(FontName, &QFontComboBox::currentFontChanged, this, [this](const QFont &f) {
        guarded([&] {
            QTextCharFormat fmt;
            fmt.setFontFamilies({f.family()});
            mergeFormat(fmt);
        });
    });
    connect(FontSize, &QSpinBox::valueChanged, this, [this](int size) {
        guarded([&] {
            if (size <= 0)
                return;
            QTextCharFormat fmt;
            fmt.setFontPointSize(size);
            mergeFormat(fmt);
        });
    });
    // The usual keys of the three style buttons.
    const std::pair<QKeySequence::StandardKey, QToolButton *> styleKeys[] = {
        {QKeySequence::Bold, BoldBtn}, {QKeySequence::Italic, ItalicBtn}, {QKeySequence::Underline, UnderlineBtn}};
    for (const auto &[key, button] : styleKeys) {
        auto *sc = new QShortcut(QKeySequence(key), this);
        // Works while focus is on any child of the dialog, such as the editor.
        sc->setContext(Qt::WidgetWithChildrenShortcut);
        // The key only toggles the button, and the button's toggled handler applies the style, so
        // button and text stay in step.
        connect(sc, &QShortcut::activated, button, &QToolButton::toggle);
    }
    connect(BoldBtn, &QToolButton::toggled, this, [this](bool on) {
        guarded([&] {
            QTextCharFormat fmt;
            fmt.setFontWeight(on ? QFont::Bold : QFont::Normal);
            mergeFormat(fmt);
        });
    });
    connect(ItalicBtn, &QToolButton::toggled, this, [this](bool on) {
        guarded([&] {
            QTextCharFormat fmt;
            fmt.setFontItalic(on);
            mergeFormat(fmt);
        });
    });
    connect(UnderlineBtn, &QToolButton::toggled, this, [this](bool on) {
        guarded([&] {
            QTextCharFormat fmt;
            fmt.setFontUnderline(on);
            mergeFormat(fmt);
        });
    });
    connectParagraphButtons();
    connect(cmdExit, &QPushButton::clicked, this, &TNoteForm::cmdExitClick);
}

// Alignment, list and raised or lowered text.
void TNoteForm::connectParagraphButtons()
{
    for (QToolButton *b : {LeftBtn, CenterBtn, RightBtn})
        connect(b, &QToolButton::clicked, this, [this, b] { guarded([&] { SetAlignment(b->property("Tag").toInt()); }); });
    connect(BulletsBtn, &QToolButton::toggled, this, [this](bool on) {
        guarded([&] {
            QTextCursor c = Editor->textCursor();
            QTextList *list = c.currentList();
            // A disc list is created only when the caret is in no list, and removed only when it
            // is in one.
            if (on && !list) {
                QTextListFormat lf;
                lf.setStyle(QTextListFormat::ListDisc);
                c.createList(lf);
            } else if (!on && list) {
                // Every block from selection start through selection end, end included, leaves its
                // list.
                for (QTextBlock b = Editor->document()->findBlock(c.selectionStart());
                     b.isValid() && b.position() <= c.selectionEnd(); b = b.next())
                    if (QTextList *l = b.textList())
                        l->remove(b);
                QTextBlockFormat bf = c.blockFormat();
                // setBlockFormat sets the indent to 0 on every selected block.
                bf.setIndent(0);
                c.setBlockFormat(bf);
            }
        });
    });
    auto vertical = [this](QToolButton *clicked) {
        guarded([&] {
            // One group that may be all up.
            if (clicked->isChecked()) {
                QToolButton *other = clicked == SuperscriptBtn ? SubscriptBtn : SuperscriptBtn;
                // Signals are blocked while the other button is unchecked, so its handler does not
                // run. Super on gives AlignSuperScript; clicking super off again leaves both off
                // and gives AlignNormal.
                const QSignalBlocker block(other);
                other->setChecked(false);
            }
            QTextCharFormat fmt;
            fmt.setVerticalAlignment(SuperscriptBtn->isChecked() ? QTextCharFormat::AlignSuperScript
                                     : SubscriptBtn->isChecked() ? QTextCharFormat::AlignSubScript
                                                                 : QTextCharFormat::AlignNormal);
            mergeFormat(fmt);
        });
    };
    // Uses clicked, not toggled, for the same reason as the alignment buttons.
    connect(SuperscriptBtn, &QToolButton::clicked, this, [this, vertical] { vertical(SuperscriptBtn); });
    connect(SubscriptBtn, &QToolButton::clicked, this, [this, vertical] { vertical(SubscriptBtn); });
}

void TNoteForm::connectEditor()
{
    // The toolbar follows the caret.
    connect(Editor, &QTextEdit::cursorPositionChanged, this, [this] { SelectionChange(); });
    connect(Editor, &QTextEdit::selectionChanged, this, [this] { SelectionChange(); });
    connect(Editor, &QTextEdit::currentCharFormatChanged, this, [this] { SelectionChange(); });
    // Marker positions depend on the formatting rectangle and the horizontal scroll, so they are
    // recomputed when either changes.
    connect(Editor, &TDBRichEdit::formatRectChanged, this, [this] { positionMarkers(); });
    connect(Editor->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { positionMarkers(); });

    for (TIndentMarker *m : {Ruler->FirstInd, Ruler->LeftInd, Ruler->RightInd}) {
        connect(m, &TIndentMarker::pressed, this, [this, m](int x) { markerPressed(m, x); });
        connect(m, &TIndentMarker::moved, this, [this, m](int x) { markerMoved(m, x); });
        connect(m, &TIndentMarker::released, this, [this, m](int x) { markerReleased(m, x); });
    }
}

TNoteForm::~TNoteForm() = default;

void TNoteForm::UseUserFont()
{
    kit::ApplyUserFont(this);
}

void TNoteForm::buildColorMenu(QMenu *menu, bool background)
{
    // Cleared first so rebuilding a menu does not add its items twice; the exclusive group keeps
    // one item checked.
    menu->clear();
    auto *group = new QActionGroup(menu);
    group->setExclusive(true);
    const int h = menu->fontMetrics().height() + 4;
    auto add = [&](const QString &caption, const QColor &color) {
        QAction *a = menu->addAction(swatchIcon(color, h), caption);
        a->setCheckable(true);
        a->setData(color); // the item's colour; invalid for "Automatic"
        group->addAction(a);
        // The colour is captured by value; the invalid colour of the "Automatic" item makes
        // ApplyColor remove the colour instead.
        connect(a, &QAction::triggered, this, [this, color, background] { guarded([&] { ApplyColor(color, background); }); });
    };
    for (const auto &c : StandardNoteColors())
        add(c.first, c.second);
    add(ColorDisplayName(QColor(), true), QColor());
}

void TNoteForm::mergeFormat(const QTextCharFormat &f)
{
    // The selection, or else the word at the caret; typing goes on in the new format.
    QTextCursor c = Editor->textCursor();
    // When the caret is not in a word, for example between two spaces, the selection stays empty
    // and only the typing format changes.
    if (!c.hasSelection())
        c.select(QTextCursor::WordUnderCursor);
    if (c.hasSelection())
        c.mergeCharFormat(f);
    Editor->mergeCurrentCharFormat(f);
}

void TNoteForm::clearColor(bool background)
{
    QTextCursor c = Editor->textCursor();
    if (!c.hasSelection())
        c.select(QTextCursor::WordUnderCursor);
    const int start = c.selectionStart(), end = c.selectionEnd();
    QTextDocument *doc = Editor->document();
    // Gather the runs first: changing a format splits and merges fragments under an iterator.
    QList<std::pair<std::pair<int, int>, QTextCharFormat>> runs;
    for (QTextBlock b = doc->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            // Each fragment is clipped to the selection: a fragment at 10..20 with a selection of
            // 15..30 gives the run 15..20.
            const int s = std::max(start, frag.position()), e = std::min(end, frag.position() + frag.length());
            if (s >= e)
                continue;
            QTextCharFormat f = frag.charFormat();
            // The property is removed rather than set, so the text falls back to its default
            // colour.
            background ? f.clearBackground() : f.clearForeground();
            runs.append({{s, e}, f});
        }
    }
    // One edit block, so the whole change is a single undo step.
    c.beginEditBlock();
    for (const auto &run : runs) {
        QTextCursor part(doc);
        part.setPosition(run.first.first);
        part.setPosition(run.first.second, QTextCursor::KeepAnchor);
        // setCharFormat replaces the run's format with a copy that lacks only the colour, so every
        // other attribute is kept.
        part.setCharFormat(run.second);
    }
    c.endEditBlock();
    // Without a selection, the typing format loses the colour as well.
    if (!Editor->textCursor().hasSelection()) {
        QTextCharFormat f = Editor->currentCharFormat();
        background ? f.clearBackground() : f.clearForeground();
        Editor->setCurrentCharFormat(f);
    }
}

void TNoteForm::ApplyColor(const QColor &color, bool background)
{
    if (!color.isValid()) {
        clearColor(background);
        return;
    }
    QTextCharFormat f;
    if (background)
        f.setBackground(color);
    else
        f.setForeground(color);
    mergeFormat(f);
}

void TNoteForm::SetAlignment(int tag)
{
    const Qt::Alignment a = tag == 1 ? Qt::AlignRight : tag == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    Editor->setAlignment(a);
    // Refreshes the buttons and markers for the new alignment.
    SelectionChange();
}

TParaIndents TNoteForm::CurrentIndents() const
{
    return noteruler::IndentsFromBlock(Editor->textCursor().blockFormat());
}

void TNoteForm::SetCurrentIndents(const TParaIndents &in)
{
    QTextCursor c = Editor->textCursor();
    QTextBlockFormat bf = c.blockFormat();
    noteruler::ApplyIndents(bf, in);
    // setBlockFormat applies to every selected block, so all of them get the indents read from the
    // caret's block.
    c.setBlockFormat(bf);
}

int TNoteForm::formatLeftOnRuler() const
{
    // The text's left edge in viewport coordinates, shifted by the horizontal scroll, is mapped
    // through global coordinates into ruler coordinates.
    const int x = TDBRichEdit::kFormatOffset - Editor->horizontalScrollBar()->value();
    return Ruler->mapFromGlobal(Editor->viewport()->mapToGlobal(QPoint(x, 0))).x();
}

int TNoteForm::formatRightOnRuler() const
{
    const int x = Editor->viewport()->width() - TDBRichEdit::kFormatOffset - Editor->horizontalScrollBar()->value();
    return Ruler->mapFromGlobal(Editor->viewport()->mapToGlobal(QPoint(x, 0))).x();
}

void TNoteForm::positionMarkers()
{
    // While a drag is on, the dragged marker stays under the pointer instead of snapping back.
    if (m_dragging)
        return;
    const TParaIndents in = CurrentIndents();
    const int left = formatLeftOnRuler(), right = formatRightOnRuler();
    Ruler->FirstInd->move(noteruler::FirstMarkerLeft(in, left, Ruler->FirstInd->half()), Ruler->FirstInd->y());
    Ruler->LeftInd->move(noteruler::LeftMarkerLeft(in, left, Ruler->LeftInd->half()), Ruler->LeftInd->y());
    Ruler->RightInd->move(noteruler::RightMarkerLeft(in, right, Ruler->RightInd->half()), Ruler->RightInd->y());
}

void TNoteForm::SelectionChange()
{
    if (m_updating)
        return;
    // Kept set while the controls change, so their signals reach guarded handlers that then do
    // nothing.
    m_updating = true;
    try {
        positionMarkers();
        const QTextCharFormat f = Editor->currentCharFormat();
        // DemiBold or heavier shows as bold.
        BoldBtn->setChecked(f.fontWeight() >= QFont::DemiBold);
        ItalicBtn->setChecked(f.fontItalic());
        UnderlineBtn->setChecked(f.fontUnderline());
        const QTextCursor c = Editor->textCursor();
        BulletsBtn->setChecked(c.currentList() != nullptr);
        SuperscriptBtn->setChecked(f.verticalAlignment() == QTextCharFormat::AlignSuperScript);
        SubscriptBtn->setChecked(f.verticalAlignment() == QTextCharFormat::AlignSubScript);
        // Falls back to the document's default size; for example, 10.5 shows as 11. A size that is
        // not positive, such as a pixel-sized font, leaves the spin box as it is.
        const double size = f.fontPointSize() > 0 ? f.fontPointSize() : Editor->document()->defaultFont().pointSizeF();
        if (size > 0)
            FontSize->setValue(qRound(size));
        const QStringList families = f.fontFamilies().toStringList();
        FontName->setCurrentFont(QFont(families.isEmpty() ? Editor->document()->defaultFont().family() : families.first()));
        // Only the horizontal bits count; any alignment other than centre or right, justified
        // included, shows as left.
        const Qt::Alignment a = c.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter)
            CenterBtn->setChecked(true);
        else if (a & Qt::AlignRight)
            RightBtn->setChecked(true);
        else
            LeftBtn->setChecked(true);
    } catch (...) {
    }
    // Cleared after the try block, so an exception cannot leave the form stuck in updating mode.
    m_updating = false;
}

void TNoteForm::showGuide(int rulerX)
{
    // The ruler x is mapped through global coordinates into the viewport, so the guide lines up
    // with the marker.
    const QPoint p = Editor->viewport()->mapFromGlobal(Ruler->mapToGlobal(QPoint(rulerX, 0)));
    m_guide->setGeometry(p.x(), 0, 1, Editor->viewport()->height());
    m_guide->show();
    // Raised so that other children of the viewport do not hide it.
    m_guide->raise();
}

void TNoteForm::markerPressed(TIndentMarker *m, int x)
{
    // The half-width is remembered for the rest of the drag.
    m_dragHalf = m->half();
    // The marker is centred under the pointer and the guide drawn at its centre.
    m->move(noteruler::PressMarkerLeft(x, m_dragHalf), m->y());
    m_dragging = true;
    showGuide(m->x() + m_dragHalf);
}

void TNoteForm::markerMoved(TIndentMarker *m, int x)
{
    if (!m_dragging)
        return;
    // The marker is kept within the ruler's contents width.
    m->move(noteruler::DragMarkerLeft(x, m_dragHalf, Ruler->contentsRect().width()), m->y());
    showGuide(m->x() + m_dragHalf);
}

// The release x is ignored; the indents come from the left edge that the last move gave the
// marker.
void TNoteForm::markerReleased(TIndentMarker *m, int)
{
    if (!m_dragging)
        return;
    // Cleared before anything is applied, so the positionMarkers call inside SelectionChange
    // places the markers from the indents that actually hold.
    m_dragging = false;
    m_guide->hide();
    guarded([&] {
        const TParaIndents in = CurrentIndents();
        const int left = formatLeftOnRuler();
        TParaIndents out = in;
        switch (m->kind()) {
        case TIndentMarker::FirstIndent:
            // The left marker was not dragged, so its position keeps the other lines where they
            // were.
            out = noteruler::ReleaseFirst(in, m->x(), m_dragHalf, Ruler->LeftInd->x(), Ruler->LeftInd->half(), left);
            break;
        case TIndentMarker::LeftIndent:
            out = noteruler::ReleaseLeft(in, m->x(), m_dragHalf, left);
            break;
        case TIndentMarker::RightIndent:
            out = noteruler::ReleaseRight(in, m->x(), m_dragHalf, formatRightOnRuler());
            break;
        }
        SetCurrentIndents(out);
    });
    // Runs even when guarded skipped the change, so the markers snap back to the paragraph's real
    // indents.
    SelectionChange();
}

bool TNoteForm::SaveNote()
{
    try {
        // Writes any pending edit, then posts only when the record is in edit or insert mode.
        Editor->UpdateBinding();
        TMemoBinding *b = Editor->Binding();
        if (b && b->Editing())
            b->Post();
        return true;
    } catch (const platform::db::EDatabaseError &e) {
        platform::ui().error(this, e.message());
    } catch (const std::exception &e) {
        platform::ui().error(this, QString::fromUtf8(e.what()));
    }
    return false;
}

void TNoteForm::cmdExitClick()
{
    // The dialog closes only after the note has been saved.
    if (SaveNote())
        accept();
}

bool TNoteForm::finishEditing()
{
    // The callers do not post afterwards.
    return SaveNote();
}

void TNoteForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Focus goes to the editor only when it accepts focus and is enabled.
    if (Editor->focusPolicy() != Qt::NoFocus && Editor->isEnabled())
        Editor->setFocus();
    // Marker placement maps through on-screen geometry, so it is done again once the dialog is
    // shown.
    positionMarkers();
}

void TNoteForm::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    // Focus returns to the editor each time the dialog is activated again.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && Editor->isEnabled())
        Editor->setFocus();
}

void TNoteForm::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    // A resize moves the text's right edge, so SelectionChange places the markers again.
    SelectionChange();
}

} // namespace kit
