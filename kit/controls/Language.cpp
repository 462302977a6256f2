/*
 * Reads a language file section of "path.Property=value" pairs and writes those texts into the
 * objects they name. Translate reads the file once and installs text providers for data widgets
 * and message-box buttons. It then hands each key, first occurrence only, to TranslateProperty.
 * That method walks the dotted path from the owner form's parent, searching breadth-first but
 * never inside other forms. It sets a matching declared or dynamic property, or else uses the
 * widget's own text setter. Only the properties that Prop lists are ever set, and OnTranslate may
 * change each value first.
 */
#include "kit/controls/Language.h"

#include "platform/core/IniFile.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "platform/core/UiService.h"
#include "platform/widgets/WidgetTexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QQueue>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBox>

namespace kit {
namespace {

// The only properties a language file may set.
enum class Prop { None, Caption, Hint, Text, Items, Lines, Tabs, DisplayLabel };

Prop propOf(const QString &name)
{
    static const QList<QPair<QString, Prop>> names = {
        {QStringLiteral("Caption"), Prop::Caption}, {QStringLiteral("Hint"), Prop::Hint},
        {QStringLiteral("Text"), Prop::Text},       {QStringLiteral("Items"), Prop::Items},
        {QStringLiteral("Lines"), Prop::Lines},     {QStringLiteral("Tabs"), Prop::Tabs},
        {QStringLiteral("DisplayLabel"), Prop::DisplayLabel},
    };
    // A linear scan that ignores case, so "caption" and "CAPTION" both give Prop::Caption; any
    // other name gives Prop::None.
    for (const auto &n : names)
        if (n.first.compare(name, Qt::CaseInsensitive) == 0)
            return n.second;
    return Prop::None;
}

bool isList(Prop p)
{
    // Only these three take a value split into several lines by the separator.
    return p == Prop::Items || p == Prop::Lines || p == Prop::Tabs;
}

bool sameName(const QObject *o, const QString &name)
{
    return o->objectName().compare(name, Qt::CaseInsensitive) == 0;
}

// Another form (a window or dialog of its own, or anything with its own language component)
// holds its own components: it can be named, but what it holds is not searched.
bool ownsItsComponents(const QObject *o)
{
    // Windows and dialogs count as separate forms; the caller has already compared the object's
    // own name, so it can still be the target.
    if (auto *w = qobject_cast<const QWidget *>(o)) {
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Window || type == Qt::Dialog)
            return true;
    }
    // Only direct children are checked for a language component.
    for (const QObject *c : o->children())
        if (qobject_cast<const TLanguage *>(c))
            return true;
    return false;
}

// The first object below root (nearest first, then in child order) with that name.
QObject *findBelow(QObject *root, const QString &name)
{
    // Breadth-first: a "Label1" directly under root wins over one nested inside a panel, whatever
    // the child order.
    QQueue<QObject *> queue;
    for (QObject *c : root->children())
        queue.enqueue(c);
    while (!queue.isEmpty()) {
        QObject *o = queue.dequeue();
        if (sameName(o, name))
            return o;
        // Tested after the name match, so a nested form can itself be named while nothing inside
        // it is found.
        if (ownsItsComponents(o))
            continue;
        for (QObject *c : o->children())
            queue.enqueue(c);
    }
    return nullptr;
}

// A property of the object itself (declared or dynamic) with that name, case ignored.
QByteArray ownProperty(const QObject *o, const QString &name)
{
    const QMetaObject *mo = o->metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        // Only writable declared properties match, and the declared spelling is returned;
        // setProperty with another case would create a new dynamic property instead.
        if (QString::fromLatin1(p.name()).compare(name, Qt::CaseInsensitive) == 0 && p.isWritable())
            return QByteArray(p.name());
    }
    for (const QByteArray &dyn : o->dynamicPropertyNames())
        if (QString::fromLatin1(dyn).compare(name, Qt::CaseInsensitive) == 0)
            return dyn;
    return {};
}

// The tab widget or tool box that shows this widget as a page, with its index.
QTabWidget *tabPageOf(QWidget *w, int &index)
{
    // The code expects a tab page's parent to be a QStackedWidget whose parent is the QTabWidget;
    // any other layout gives null and -1.
    auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
    auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
    index = tabs ? tabs->indexOf(w) : -1;
    return index >= 0 ? tabs : nullptr;
}

QToolBox *toolPageOf(QWidget *w, int &index)
{
    // Walks up to the nearest QToolBox but not past the enclosing window; if w is not one of its
    // pages but lies deeper inside one, indexOf fails and the result is null.
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto *box = qobject_cast<QToolBox *>(p)) {
            index = box->indexOf(w);
            return index >= 0 ? box : nullptr;
        }
        if (p->isWindow())
            break;
    }
    index = -1;
    return nullptr;
}

// Current text of a text property (for the translate event), empty when there is none.
QString currentText(QObject *o, Prop p, const QByteArray &own)
{
    if (!own.isEmpty()) {
        const QVariant v = o->property(own.constData());
        // An own property yields text only when its value is a QString; a list or number gives an
        // empty old text.
        return v.typeId() == QMetaType::QString ? v.toString() : QString();
    }
    if (p == Prop::Caption) {
        if (auto *a = qobject_cast<QAction *>(o)) return a->text();
        if (auto *m = qobject_cast<QMenu *>(o)) return m->title();
        if (auto *g = qobject_cast<QGroupBox *>(o)) return g->title();
        if (auto *b = qobject_cast<QAbstractButton *>(o)) return b->text();
        if (auto *l = qobject_cast<QLabel *>(o)) return l->text();
        // Checked after the specific types, so a widget becomes a tab, tool-box or window title
        // only when it is none of them.
        if (auto *w = qobject_cast<QWidget *>(o)) {
            int i = -1;
            if (QTabWidget *t = tabPageOf(w, i)) return t->tabText(i);
            if (QToolBox *t = toolPageOf(w, i)) return t->itemText(i);
            if (w->isWindow() || qobject_cast<QDockWidget *>(w)) return w->windowTitle();
        }
    } else if (p == Prop::Hint) {
        if (auto *a = qobject_cast<QAction *>(o)) return a->toolTip();
        if (auto *w = qobject_cast<QWidget *>(o)) return w->toolTip();
    } else if (p == Prop::Text) {
        if (auto *e = qobject_cast<QLineEdit *>(o)) return e->text();
        if (auto *c = qobject_cast<QComboBox *>(o)) return c->currentText();
        if (auto *e = qobject_cast<QPlainTextEdit *>(o)) return e->toPlainText();
        if (auto *e = qobject_cast<QTextEdit *>(o)) return e->toPlainText();
        if (auto *l = qobject_cast<QLabel *>(o)) return l->text();
        if (auto *b = qobject_cast<QAbstractButton *>(o)) return b->text();
        if (auto *a = qobject_cast<QAction *>(o)) return a->text();
    }
    return QString();
}

void setTexts(QComboBox *c, const QStringList &lines)
{
    // With the same count, only the texts change, so item data and the selection survive a
    // language switch.
    if (c->count() == lines.size()) {
        // Same entries in another language: keep their data and the selection.
        for (int i = 0; i < lines.size(); ++i)
            c->setItemText(i, lines[i]);
        return;
    }
    const int index = c->currentIndex();
    // Blocked so that clearing and refilling does not emit index changes.
    const QSignalBlocker block(c);
    c->clear();
    c->addItems(lines);
    // The old index is clamped to the new size: index 4 with three new lines becomes 2, and -1
    // stays -1.
    c->setCurrentIndex(qMin(index, c->count() - 1));
}

void setTexts(QListWidget *l, const QStringList &lines)
{
    if (l->count() == lines.size()) {
        for (int i = 0; i < lines.size(); ++i)
            l->item(i)->setText(lines[i]);
        return;
    }
    // A different count rebuilds the list, which drops the selection.
    l->clear();
    l->addItems(lines);
}

// A label shows a language text as it is written, never as HTML with pictures or links.
QLabel *plainLabel(QObject *o)
{
    auto *l = qobject_cast<QLabel *>(o);
    // Only labels left on AutoText are switched; a label set to RichText on purpose keeps that
    // format.
    if (l && l->textFormat() == Qt::AutoText)
        l->setTextFormat(Qt::PlainText);
    return l;
}

void applyWidget(QObject *o, Prop p, const QString &value, const QStringList &lines)
{
    switch (p) {
    case Prop::Caption:
        if (auto *a = qobject_cast<QAction *>(o)) { a->setText(value); return; }
        if (auto *m = qobject_cast<QMenu *>(o)) { m->setTitle(value); return; }
        if (auto *g = qobject_cast<QGroupBox *>(o)) { g->setTitle(value); return; }
        if (auto *b = qobject_cast<QAbstractButton *>(o)) { b->setText(value); return; }
        if (auto *l = plainLabel(o)) { l->setText(value); return; }
        if (auto *w = qobject_cast<QWidget *>(o)) {
            int i = -1;
            if (QTabWidget *t = tabPageOf(w, i)) { t->setTabText(i, value); return; }
            if (QToolBox *t = toolPageOf(w, i)) { t->setItemText(i, value); return; }
            // Other widgets ignore a caption unless they are windows or dock widgets.
            if (w->isWindow() || qobject_cast<QDockWidget *>(w)) w->setWindowTitle(value);
        }
        return;
    case Prop::Hint:
        // The hint goes to both the tooltip and the status tip.
        if (auto *a = qobject_cast<QAction *>(o)) { a->setToolTip(value); a->setStatusTip(value); return; }
        if (auto *w = qobject_cast<QWidget *>(o)) { w->setToolTip(value); w->setStatusTip(value); }
        return;
    case Prop::Text:
        if (auto *e = qobject_cast<QLineEdit *>(o)) { e->setText(value); return; }
        if (auto *c = qobject_cast<QComboBox *>(o)) {
            // An editable combo box shows the value as its edit text; a non-editable one only
            // selects an item whose text matches.
            if (c->isEditable()) c->setEditText(value); else c->setCurrentText(value);
            return;
        }
        if (auto *e = qobject_cast<QPlainTextEdit *>(o)) { e->setPlainText(value); return; }
        if (auto *e = qobject_cast<QTextEdit *>(o)) { e->setPlainText(value); return; }
        if (auto *l = plainLabel(o)) { l->setText(value); return; }
        if (auto *b = qobject_cast<QAbstractButton *>(o)) { b->setText(value); return; }
        if (auto *a = qobject_cast<QAction *>(o)) { a->setText(value); return; }
        return;
    case Prop::Items:
        if (auto *c = qobject_cast<QComboBox *>(o)) { setTexts(c, lines); return; }
        if (auto *l = qobject_cast<QListWidget *>(o)) { setTexts(l, lines); return; }
        if (auto *g = qobject_cast<QGroupBox *>(o)) {
            // A group of radio buttons: their texts in order.
            const auto buttons = g->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
            for (int i = 0; i < buttons.size() && i < lines.size(); ++i)
                buttons[i]->setText(lines[i]);
        }
        return;
    case Prop::Lines:
        if (auto *e = qobject_cast<QPlainTextEdit *>(o)) { e->setPlainText(lines.join(QLatin1Char('\n'))); return; }
        if (auto *e = qobject_cast<QTextEdit *>(o)) { e->setPlainText(lines.join(QLatin1Char('\n'))); return; }
        if (auto *l = plainLabel(o)) { l->setText(lines.join(QLatin1Char('\n'))); }
        return;
    case Prop::Tabs:
        if (auto *t = qobject_cast<QTabWidget *>(o)) {
            // Tabs without a line keep their text, and extra lines are ignored.
            for (int i = 0; i < t->count() && i < lines.size(); ++i)
                t->setTabText(i, lines[i]);
            return;
        }
        if (auto *t = qobject_cast<QTabBar *>(o)) {
            for (int i = 0; i < t->count() && i < lines.size(); ++i)
                t->setTabText(i, lines[i]);
        }
        return;
    // DisplayLabel is only set through an own property of that name, never through a widget
    // setter.
    case Prop::DisplayLabel:
    case Prop::None:
        return;
    }
}

} // namespace

TLanguage::TLanguage(QObject *owner) : QObject(owner) {}

TLanguage::~TLanguage() = default;

void TLanguage::setSeparator(const QString &separator)
{
    // A blank separator becomes ",", so the member is never empty.
    m_separator = separator.trimmed().isEmpty() ? QStringLiteral(",") : separator;
}

void TLanguage::Translate()
{
    // Emitted before the file is opened, so a handler can still change the file or section.
    emit OnBeforeTranslation(this);
    const platform::IniFile ini(m_languageFile);
    const int charset = ini.readInteger(QStringLiteral("General"), QStringLiteral("Charset"), 0);
    // Values outside 0..255 are stored as 0: a Charset of 300 gives 0.
    m_charset = charset >= 0 && charset <= 255 ? charset : 0;
    // One read of the section; a key given twice takes its first value.
    const auto pairs = ini.readWrittenPairs(m_iniSection);
    // The data-aware controls of this module ask their own texts (a grid's "Delete record?")
    // from the language file its forms use.
    const QString file = m_languageFile;
    // The providers capture a copy of the path, not this, and open the file on every call.
    platform::widgets::setWidgetTextProvider([file](const QString &id) {
        return platform::IniFile(file).readWrittenString(QStringLiteral("DataWidgets"), id, QString());
    });
    // The message boxes' buttons too.
    platform::setButtonTextProvider([file](unsigned button) {
        static const std::pair<unsigned, const char *> keys[] = {
            {platform::BtnOk, "BtnOk"},       {platform::BtnCancel, "BtnCancel"}, {platform::BtnYes, "BtnYes"},
            {platform::BtnNo, "BtnNo"},       {platform::BtnAbort, "BtnAbort"},   {platform::BtnRetry, "BtnRetry"},
            {platform::BtnIgnore, "BtnIgnore"}, {platform::BtnYesToAll, "BtnYesToAll"}, {platform::BtnNoToAll, "BtnNoToAll"}};
        // A button with no listed key gets an empty text.
        for (const auto &[b, key] : keys)
            if (b == button)
                return platform::IniFile(file).readWrittenString(QStringLiteral("DataWidgets"), QLatin1String(key), QString());
        return QString();
    });
    // Keys are compared trimmed and case-folded, so "Form1.Caption" after "form1.caption" is
    // skipped as well.
    QHash<QString, bool> done;
    for (const auto &pair : pairs) {
        const QString key = pair.first.trimmed();
        const QString folded = key.toCaseFolded();
        if (key.isEmpty() || done.contains(folded))
            continue;
        done.insert(folded, true);
        TranslateProperty(key, pair.second);
    }
    // Messages shown in the form's labels later are language texts too.
    if (auto *form = qobject_cast<QWidget *>(parent()))
        for (QLabel *l : form->findChildren<QLabel *>())
            plainLabel(l);
    emit OnAfterTranslation(this);
}

void TLanguage::TranslateProperty(const QString &key, const QString &value)
{
    // Trace for an owner named Form1 that has a parent: "Form1.Button1.Caption" matches the owner
    // on "Form1", then finds Button1 below it, and leaves "Caption" as the property.
    QString rest = key.trimmed();
    if (rest.isEmpty())
        return;
    QObject *owner = parent();
    // The walk starts at the owner's owner; a form without one sits under a root of its own.
    QObject *current = owner ? owner->parent() : nullptr;
    bool atRoot = current == nullptr;
    bool lost = false;
    qsizetype dot;
    while ((dot = rest.indexOf(QLatin1Char('.'))) >= 0) {
        const QString segment = rest.left(dot).trimmed();
        rest = rest.mid(dot + 1).trimmed();
        // Once a segment is not found, the remaining ones are only consumed and the key is
        // dropped.
        if (lost)
            continue;
        QObject *next = nullptr;
        // On the first step the owner itself is tried by name, then the owner's parent is
        // searched; a form with no parent can only match its own name.
        if (atRoot || (owner && current == owner->parent())) {
            // The owner is the first thing its owner holds.
            if (owner && sameName(owner, segment))
                next = owner;
            else if (!atRoot)
                next = findBelow(current, segment);
        } else {
            next = findBelow(current, segment);
        }
        atRoot = false;
        current = next;
        lost = next == nullptr;
    }
    if (lost)
        return;
    // Still at the root means the key had no dot on a form without a parent; it then names the
    // application object.
    if (atRoot)
        current = QCoreApplication::instance();
    // An empty value sets nothing, so a file cannot blank a text.
    if (!current || value.isEmpty())
        return;

    const QString propertyName = rest.trimmed();
    const Prop prop = propOf(propertyName);
    const QByteArray own = prop == Prop::None ? QByteArray() : ownProperty(current, propertyName);
    QString newValue = value;
    // Called with the old text for every resolved key, including non-text properties, and may
    // change the value before it is applied.
    if (OnTranslate)
        OnTranslate(this, current, propertyName, currentText(current, prop, own), newValue);
    if (prop == Prop::None)
        return; // not a text property: a language file sets nothing else

    const QStringList lines = isList(prop) ? SplitLines(newValue) : QStringList();
    if (!own.isEmpty()) {
        const QVariant old = current->property(own.constData());
        // The property's current type decides the conversion: a string list is split, an Int must
        // parse as a whole number, a QString or invalid value takes the text, and any other type
        // is left alone.
        switch (old.typeId()) {
        case QMetaType::QStringList:
            // With ",", the value "a, b ,c" becomes ["a","b","c"].
            current->setProperty(own.constData(), isList(prop) ? lines : SplitLines(newValue));
            break;
        case QMetaType::Int: {
            int n = 0;
            if (platform::parseInt32(newValue, n))
                current->setProperty(own.constData(), n);
            break; // not a whole number: this key is skipped
        }
        case QMetaType::QString:
        case QMetaType::UnknownType:
            current->setProperty(own.constData(), newValue);
            break;
        default:
            break;
        }
        return;
    }
    // With no own property, the widget's own text setter is used.
    applyWidget(current, prop, newValue, lines);
}

QString TLanguage::GetMessageText(const QString &id) const
{
    // A missing entry returns the id itself, so the caller always has some text.
    return platform::IniFile(m_languageFile).readWrittenString(QStringLiteral("Messages"), id, id);
}

QString TLanguage::GetSectionText(const QString &section, const QString &ident) const
{
    return platform::IniFile(m_languageFile).readWrittenString(section, ident, ident);
}

QStringList TLanguage::SplitLines(const QString &text) const
{
    return SplitLines(text, m_separator);
}

QStringList TLanguage::SplitLines(const QString &text, const QString &separator)
{
    // An empty separator gives one trimmed line.
    if (separator.isEmpty())
        return {text.trimmed()};
    QStringList lines;
    QString rest = text;
    qsizetype at;
    // With ",", "One,,Two, " gives ["One","","Two"]: inner empty parts are kept, but a blank
    // remainder is dropped.
    while ((at = rest.indexOf(separator)) >= 0) {
        lines.append(rest.left(at).trimmed());
        rest = rest.mid(at + separator.size());
    }
    rest = rest.trimmed();
    if (!rest.isEmpty())
        lines.append(rest);
    return lines;
}

QString languageFilePath(const QString &defaultName)
{
    QString name;
    try {
        name = platform::Settings().ReadString(QStringLiteral("CurLanguage"), defaultName);
    } catch (const std::exception &) {
        name = defaultName; // a damaged settings file is reported where settings are edited
    }
    // A setting is outside input: it names a file of the program folder, nothing else.
    name = QFileInfo(name.trimmed()).fileName();
    if (name.isEmpty() || name == QLatin1String("..") || name == QLatin1String("."))
        name = defaultName;
    return platform::joinPath(platform::programDir(), name);
}

} // namespace kit
