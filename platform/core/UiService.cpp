/*
 * Routes the dialogs the program shows through one UiService: each convenience method (message,
 * file, colour, font, text and item pickers) fills a UiRequest, passes it to the virtual ask() and
 * reads the UiAnswer back. ui() returns a QtUiService, which shows real Qt dialogs, unless setUi()
 * installed another, such as ScriptedUiService, which records requests and replays queued answers
 * for tests. QtUiService picks the visible window to own each dialog, centres message and input
 * boxes on it, remembers the last folder chosen in a file dialog for the next one, and can relabel
 * message-box buttons through the provider given to setButtonTextProvider.
 */
#include "platform/core/UiService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QVBoxLayout>

namespace platform {

namespace {
// The service installed by setUi; nullptr selects the built-in Qt one.
UiService *g_service = nullptr;
} // namespace

// Latin-script families, leaving out private families and those listing the Symbol writing system.
QStringList textFontFamilies()
{
    QStringList out;
    for (const QString &f : QFontDatabase::families(QFontDatabase::Latin))
        if (!QFontDatabase::isPrivateFamily(f) && !QFontDatabase::writingSystems(f).contains(QFontDatabase::Symbol))
            out << f;
    return out;
}

namespace {

// A font dialog that offers only the given sizes (the one of Qt takes any size).
bool chooseFont(QWidget *parent, const QString &title, const QList<int> &sizes, QFont &font)
{
    QDialog dlg(parent);
    dlg.setWindowTitle(title.isEmpty() ? QFontDialog::tr("Select Font") : title);
    auto *v = new QVBoxLayout(&dlg);
    auto *form = new QFormLayout();
    auto *family = new QComboBox(&dlg);
    family->setObjectName(QStringLiteral("family"));
    family->addItems(textFontFamilies());
    // Prefers the family the font actually resolves to, then its requested name, then the first
    // entry (findText gives -1 when absent).
    const int current = family->findText(QFontInfo(font).family());
    family->setCurrentIndex(current >= 0 ? current : std::max(0, family->findText(font.family())));
    auto *bold = new QCheckBox(QFontDialog::tr("Bold"), &dlg);
    bold->setObjectName(QStringLiteral("bold"));
    bold->setChecked(font.bold());
    auto *italic = new QCheckBox(QFontDialog::tr("Italic"), &dlg);
    italic->setObjectName(QStringLiteral("italic"));
    italic->setChecked(font.italic());
    auto *style = new QHBoxLayout();
    style->addWidget(bold);
    style->addWidget(italic);
    style->addStretch();
    auto *size = new QComboBox(&dlg);
    size->setObjectName(QStringLiteral("size"));
    // Selects the last size not above the font's point size: with sizes {8, 10, 12} and 11 pt it
    // picks 10; a smaller font, or a pixel-sized one whose pointSize() is -1, keeps the first
    // entry.
    int at = 0;
    for (int i = 0; i < sizes.size(); ++i) {
        size->addItem(QString::number(sizes[i]), sizes[i]);
        if (sizes[i] <= font.pointSize())
            at = i;
    }
    size->setCurrentIndex(at);
    form->addRow(QFontDialog::tr("&Font"), family);
    form->addRow(QFontDialog::tr("Font st&yle"), style);
    form->addRow(QFontDialog::tr("&Size"), size);
    v->addLayout(form);
    auto *sample = new QLabel(QStringLiteral("AaBbYyZz 0123"), &dlg);
    sample->setObjectName(QStringLiteral("sample"));
    sample->setMinimumHeight(48);
    sample->setAlignment(Qt::AlignCenter);
    sample->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    v->addWidget(sample);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    v->addWidget(buttons);
    // Starts from a copy of the given font, so attributes the dialog does not show, such as
    // underline, are kept.
    auto chosen = [&] {
        QFont f = font;
        f.setFamily(family->currentText());
        f.setPointSize(size->currentData().toInt());
        f.setBold(bold->isChecked());
        f.setItalic(italic->isChecked());
        return f;
    };
    auto show = [&] { sample->setFont(chosen()); };
    QObject::connect(family, &QComboBox::currentIndexChanged, &dlg, show);
    QObject::connect(size, &QComboBox::currentIndexChanged, &dlg, show);
    QObject::connect(bold, &QCheckBox::toggled, &dlg, show);
    QObject::connect(italic, &QCheckBox::toggled, &dlg, show);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    // Shows the starting font in the sample before any change.
    show();
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // font is changed only on OK; Cancel leaves it as given.
    font = chosen();
    return true;
}

// An empty title falls back to the application name, and to a fixed name when that is empty too.
QString titleOr(const QString &title)
{
    if (!title.isEmpty())
        return title;
    return QApplication::applicationName().isEmpty() ? QStringLiteral("Zelbrin") : QApplication::applicationName();
}

QMessageBox::StandardButtons toQt(unsigned b)
{
    QMessageBox::StandardButtons r;
    if (b & BtnOk) r |= QMessageBox::Ok;
    if (b & BtnCancel) r |= QMessageBox::Cancel;
    if (b & BtnYes) r |= QMessageBox::Yes;
    if (b & BtnNo) r |= QMessageBox::No;
    if (b & BtnAbort) r |= QMessageBox::Abort;
    if (b & BtnRetry) r |= QMessageBox::Retry;
    if (b & BtnIgnore) r |= QMessageBox::Ignore;
    if (b & BtnYesToAll) r |= QMessageBox::YesToAll;
    if (b & BtnNoToAll) r |= QMessageBox::NoToAll;
    return r;
}

unsigned fromQt(int b)
{
    // Any value outside the nine mapped buttons gives BtnCancel.
    switch (b) {
    case QMessageBox::Ok: return BtnOk;
    case QMessageBox::Cancel: return BtnCancel;
    case QMessageBox::Yes: return BtnYes;
    case QMessageBox::No: return BtnNo;
    case QMessageBox::Abort: return BtnAbort;
    case QMessageBox::Retry: return BtnRetry;
    case QMessageBox::Ignore: return BtnIgnore;
    case QMessageBox::YesToAll: return BtnYesToAll;
    case QMessageBox::NoToAll: return BtnNoToAll;
    default: return BtnCancel;
    }
}

// The button a closed message box stands for.
unsigned escapeButton(unsigned buttons)
{
    // Takes the first offered button in this order: Yes|No gives No, Ok|Cancel gives Cancel, Ok
    // alone gives Ok.
    for (unsigned b : {BtnCancel, BtnNo, BtnAbort, BtnIgnore, BtnOk})
        if (buttons & b)
            return b;
    return BtnOk;
}

unsigned defaultButton(unsigned buttons)
{
    // The button Enter presses, the first offered in this order: Ok|Cancel gives Ok, Yes|No gives
    // Yes, No|Cancel gives No.
    for (unsigned b : {BtnOk, BtnYes, BtnRetry, BtnYesToAll, BtnNo, BtnCancel})
        if (buttons & b)
            return b;
    return BtnOk;
}
} // namespace

UiService &ui()
{
    // Made on first use and kept for the process; used whenever setUi has installed no other
    // service.
    static QtUiService qtService;
    return g_service ? *g_service : qtService;
}

void setUi(UiService *service) { g_service = service; }

unsigned UiService::message(QWidget *parent, const QString &text, MsgIcon icon, unsigned buttons,
                            const QString &title)
{
    UiRequest r;
    r.kind = UiRequest::Message;
    r.text = text;
    r.title = title;
    r.icon = icon;
    // No buttons asked for means a single OK. An answer that is not accepted becomes the escape
    // button, e.g. No for a Yes/No box.
    r.buttons = buttons ? buttons : unsigned(BtnOk);
    const UiAnswer a = ask(parent, r);
    return a.accepted ? a.button : escapeButton(r.buttons);
}

void UiService::info(QWidget *parent, const QString &text, const QString &title)
{
    message(parent, text, MsgIcon::Information, BtnOk, title);
}

void UiService::warning(QWidget *parent, const QString &text, const QString &title)
{
    message(parent, text, MsgIcon::Warning, BtnOk, title);
}

void UiService::error(QWidget *parent, const QString &text, const QString &title)
{
    message(parent, text, MsgIcon::Error, BtnOk, title);
}

bool UiService::confirm(QWidget *parent, const QString &text, const QString &title)
{
    // A box closed without a click answers Cancel, its escape button, so only OK confirms; yesNo
    // works the same way with No.
    return message(parent, text, MsgIcon::Question, BtnOk | BtnCancel, title) == BtnOk;
}

bool UiService::yesNo(QWidget *parent, const QString &text, const QString &title)
{
    return message(parent, text, MsgIcon::Question, BtnYes | BtnNo, title) == BtnYes;
}

static UiAnswer fileAsk(UiService &s, QWidget *parent, UiRequest::Kind kind, const QString &title,
                        const QString &dir, const QString &filter)
{
    UiRequest r;
    r.kind = kind;
    r.title = title;
    r.dir = dir;
    r.filter = filter;
    return s.ask(parent, r);
}

QString UiService::openFile(QWidget *parent, const QString &title, const QString &dir, const QString &filter,
                            QString *selectedFilter)
{
    const UiAnswer a = fileAsk(*this, parent, UiRequest::OpenFile, title, dir, filter);
    if (!a.accepted)
        return {};
    if (selectedFilter)
        *selectedFilter = a.selectedFilter;
    return a.text;
}

QStringList UiService::openFiles(QWidget *parent, const QString &title, const QString &dir, const QString &filter)
{
    const UiAnswer a = fileAsk(*this, parent, UiRequest::OpenFiles, title, dir, filter);
    if (!a.accepted)
        return {};
    // A scripted answer may fill only the single text; it is then returned as a one-element list.
    return a.texts.isEmpty() && !a.text.isEmpty() ? QStringList{a.text} : a.texts;
}

QString UiService::saveFile(QWidget *parent, const QString &title, const QString &dir, const QString &filter,
                            QString *selectedFilter)
{
    const UiAnswer a = fileAsk(*this, parent, UiRequest::SaveFile, title, dir, filter);
    if (!a.accepted)
        return {};
    if (selectedFilter)
        *selectedFilter = a.selectedFilter;
    return a.text;
}

QString UiService::directory(QWidget *parent, const QString &title, const QString &dir)
{
    const UiAnswer a = fileAsk(*this, parent, UiRequest::Directory, title, dir, QString());
    return a.accepted ? a.text : QString();
}

bool UiService::color(QWidget *parent, QColor &inOut, const QString &title)
{
    UiRequest r;
    r.kind = UiRequest::Color;
    r.title = title;
    // Sent as its #rrggbb name and turned back into a QColor by QtUiService; an invalid colour in
    // the answer leaves inOut unchanged.
    r.text = inOut.name();
    const UiAnswer a = ask(parent, r);
    if (!a.accepted || !a.color.isValid())
        return false;
    inOut = a.color;
    return true;
}

bool UiService::font(QWidget *parent, QFont &inOut, const QString &title, const QList<int> &sizes)
{
    UiRequest r;
    r.kind = UiRequest::Font;
    r.title = title;
    // The font travels as QFont::toString() text and is restored with fromString() by QtUiService;
    // the chosen font comes back in a.font.
    r.text = inOut.toString();
    r.sizes = sizes;
    const UiAnswer a = ask(parent, r);
    if (!a.accepted)
        return false;
    inOut = a.font;
    return true;
}

bool UiService::text(QWidget *parent, const QString &title, const QString &prompt, QString &inOut)
{
    UiRequest r;
    r.kind = UiRequest::Text;
    r.title = title;
    r.text = prompt;
    r.dir = inOut; // the initial text
    const UiAnswer a = ask(parent, r);
    if (!a.accepted)
        return false;
    inOut = a.text;
    return true;
}

bool UiService::item(QWidget *parent, const QString &title, const QString &prompt, const QStringList &items,
                     QString &inOut)
{
    UiRequest r;
    r.kind = UiRequest::Item;
    r.title = title;
    r.text = prompt;
    r.items = items;
    // The current choice goes in dir; QtUiService preselects it among the items.
    r.dir = inOut;
    const UiAnswer a = ask(parent, r);
    if (!a.accepted)
        return false;
    inOut = a.text;
    return true;
}

namespace {
QString &lastFileDialogFolder()
{
    // Shared by all file dialogs for the life of the process; empty until a choice is remembered.
    static QString folder;
    return folder;
}
} // namespace

QString fileDialogStart(const QString &dir)
{
    // An absolute dir is used as it is. Otherwise only its last name part is kept, inside the last
    // folder chosen (home when none, or when it is gone): dir "out/report.csv" with /data
    // remembered gives /data/report.csv; an empty dir, "." or ".." give the folder itself.
    if (!dir.isEmpty() && QDir::isAbsolutePath(dir))
        return dir;
    QString base = lastFileDialogFolder();
    if (base.isEmpty() || !QFileInfo(base).isDir())
        base = QDir::homePath();
    const QString name = QFileInfo(dir).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return base;
    return QDir(base).filePath(name);
}

void rememberFileDialogChoice(const QString &chosen, bool isFolder)
{
    // An empty name means the dialog was cancelled, so the remembered folder stays. A chosen file
    // remembers its folder, a chosen folder itself.
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    lastFileDialogFolder() = isFolder ? info.absoluteFilePath() : info.absolutePath();
}

QWidget *dialogOwner(QWidget *parent)
{
    // Over whatever the user is looking at: a box owned by a window behind another one (a picture
    // window kept above its owner) would open underneath it.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    // No window is active (the program closing its windows, the focus elsewhere): the caller's
    // window when it is shown, else one the user sees. A hidden owner would put the box in a
    // corner of the screen.
    if (parent && parent->window()->isVisible())
        return parent->window();
    // The first visible, not minimized top-level window or dialog in Qt's list; nullptr leaves the
    // dialog without an owner.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->isMinimized() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
            return w;
    return nullptr;
}

namespace {

// Places a dialog centred on its owner's window (on the screen without one) as it is shown,
// before the window system places it elsewhere.
class CentredOnOwner : public QObject {
public:
    // Parented to the dialog, so it is deleted with it; the filter sees the dialog's own events.
    explicit CentredOnOwner(QWidget *dialog) : QObject(dialog), m_dialog(dialog) { dialog->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show) {
            // The dialog lays itself out first (a message box takes its size only then).
            static_cast<QObject *>(m_dialog)->event(event);
            QWidget *owner = m_dialog->parentWidget() ? m_dialog->parentWidget()->window() : nullptr;
            QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
            const QRect area = screen ? screen->availableGeometry() : QRect();
            // A hidden owner, or none, centres on the screen's available area instead.
            const QRect over = owner && owner->isVisible() ? owner->frameGeometry() : area;
            QRect r(QPoint(), m_dialog->size());
            r.moveCenter(over.center());
            if (area.isValid()) {
                // Wholly on the screen, title bar first.
                r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() - r.width())));
                r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() - r.height())));
            }
            m_dialog->move(r.topLeft());
            // The Show event was already handled by the call above, so it is not passed on a
            // second time.
            return true;
        }
        return false;
    }

private:
    QWidget *m_dialog;
};

ButtonTextProvider &buttonTexts()
{
    // Empty until setButtonTextProvider is called; an empty provider leaves Qt's own button texts.
    static ButtonTextProvider provider;
    return provider;
}

} // namespace

void setButtonTextProvider(ButtonTextProvider provider) { buttonTexts() = std::move(provider); }

UiAnswer QtUiService::ask(QWidget *requested, const UiRequest &r)
{
    // The requested parent is only a hint: the owner is the window the user is looking at.
    QWidget *parent = dialogOwner(requested);
    UiAnswer a;
    switch (r.kind) {
    case UiRequest::Message: {
        QMessageBox box(parent);
        box.setWindowTitle(titleOr(r.title));
        box.setText(r.text);
        switch (r.icon) {
        case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
        case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
        case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
        case MsgIcon::None: break;
        }
        box.setStandardButtons(toQt(r.buttons));
        // defaultButton picks among the offered buttons; toQt turns that one flag into the Qt
        // button.
        box.setDefaultButton(QMessageBox::StandardButton(int(toQt(defaultButton(r.buttons)))));
        // The buttons speak the user's language.
        if (const ButtonTextProvider &texts = buttonTexts())
            for (unsigned b = BtnOk; b <= BtnNoToAll; b <<= 1)
                if (QAbstractButton *button = (r.buttons & b) ? box.button(QMessageBox::StandardButton(int(toQt(b)))) : nullptr)
                    if (const QString text = texts(b); !text.isEmpty())
                        button->setText(text);
        // Owned by the box and removed with it.
        new CentredOnOwner(&box);
        a.button = fromQt(box.exec());
        // No clicked button means the box was closed by Escape or the title bar; the answer is
        // then the escape button, whatever exec() returned.
        if (box.clickedButton() == nullptr)
            a.button = escapeButton(r.buttons);
        return a;
    }
    case UiRequest::OpenFile:
        a.text = QFileDialog::getOpenFileName(parent, r.title, fileDialogStart(r.dir), r.filter, &a.selectedFilter);
        // An empty name stands for Cancel, which rememberFileDialogChoice ignores.
        a.accepted = !a.text.isEmpty();
        rememberFileDialogChoice(a.text, false);
        return a;
    case UiRequest::OpenFiles:
        a.texts = QFileDialog::getOpenFileNames(parent, r.title, fileDialogStart(r.dir), r.filter, &a.selectedFilter);
        a.accepted = !a.texts.isEmpty();
        // Only the first file's folder is remembered.
        if (a.accepted)
            rememberFileDialogChoice(a.texts.first(), false);
        return a;
    case UiRequest::SaveFile:
        a.text = QFileDialog::getSaveFileName(parent, r.title, fileDialogStart(r.dir), r.filter, &a.selectedFilter);
        a.accepted = !a.text.isEmpty();
        rememberFileDialogChoice(a.text, false);
        return a;
    case UiRequest::Directory:
        a.text = QFileDialog::getExistingDirectory(parent, r.title, fileDialogStart(r.dir));
        a.accepted = !a.text.isEmpty();
        rememberFileDialogChoice(a.text, true);
        return a;
    case UiRequest::Color:
        // QColorDialog returns an invalid colour on Cancel.
        a.color = QColorDialog::getColor(QColor(r.text), parent, r.title);
        a.accepted = a.color.isValid();
        return a;
    case UiRequest::Font: {
        QFont initial;
        initial.fromString(r.text);
        // A size list switches to chooseFont, which offers only those sizes; without one, Qt's
        // font dialog takes any size.
        if (!r.sizes.isEmpty()) {
            a.font = initial;
            a.accepted = chooseFont(parent, r.title, r.sizes, a.font);
            return a;
        }
        bool ok = false;
        a.font = QFontDialog::getFont(&ok, initial, parent, r.title);
        a.accepted = ok;
        return a;
    }
    case UiRequest::Text:
    case UiRequest::Item: {
        QInputDialog dlg(parent);
        dlg.setWindowTitle(titleOr(r.title));
        dlg.setLabelText(r.text);
        if (r.kind == UiRequest::Item) {
            dlg.setComboBoxItems(r.items);
            dlg.setComboBoxEditable(false);
            // Preselects the item equal to dir, or the first one when dir is not listed (indexOf
            // gives -1); an empty list gives an empty text.
            dlg.setTextValue(r.items.value(std::max<qsizetype>(0, r.items.indexOf(r.dir))));
        } else {
            dlg.setTextValue(r.dir);
        }
        // Wide enough for its whole title (the title bar's buttons take room as well).
        dlg.setMinimumWidth(dlg.fontMetrics().horizontalAdvance(dlg.windowTitle()) + 160);
        new CentredOnOwner(&dlg);
        a.accepted = dlg.exec() == QDialog::Accepted;
        a.text = a.accepted ? dlg.textValue() : QString();
        return a;
    }
    }
    // A kind that no case above handles is refused.
    a.accepted = false;
    return a;
}

UiAnswer ScriptedUiService::ask(QWidget *, const UiRequest &r)
{
    // Every request is recorded, however it is answered, for the test to inspect.
    requests.append(r);
    // Queued answers come first, oldest first; then the handler; then a message gets its default
    // button and any other request is refused.
    if (!answers.empty()) {
        UiAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    if (handler)
        return handler(r);
    UiAnswer a;
    if (r.kind == UiRequest::Message) {
        a.button = defaultButton(r.buttons);
    } else {
        a.accepted = false;
    }
    return a;
}

void ScriptedUiService::pushButton(unsigned button)
{
    UiAnswer a;
    a.button = button;
    answers.push_back(a);
}

void ScriptedUiService::pushText(const QString &text, const QString &selectedFilter)
{
    UiAnswer a;
    a.text = text;
    // Fills both text and texts, so the same answer serves openFile and openFiles.
    a.texts = QStringList{text};
    a.selectedFilter = selectedFilter;
    answers.push_back(a);
}

void ScriptedUiService::pushCancel()
{
    UiAnswer a;
    // Not accepted, so message() turns it into the box's escape button: No for a Yes/No box, not
    // BtnCancel.
    a.accepted = false;
    a.button = BtnCancel;
    answers.push_back(a);
}

QStringList ScriptedUiService::messages() const
{
    // Texts of the message requests only, in the order they were asked.
    QStringList out;
    for (const UiRequest &r : requests)
        if (r.kind == UiRequest::Message)
            out << r.text;
    return out;
}

} // namespace platform
