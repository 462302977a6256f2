#include "kit/filter/FilterWindow.h"

#include "kit/controls/FormTexts.h"
#include "kit/controls/Guard.h"
#include "platform/core/WindowPlacement.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QVBoxLayout>

namespace kit {

TFilterWindow::TFilterWindow(QWidget *owner, const TFilterWindowSetup &setup)
    : QWidget(owner, setup.StaysOnTop ? Qt::Window | Qt::WindowStaysOnTopHint : Qt::Window), m_setup(setup)
{
    // Closed is gone: the next filter button press makes a fresh window.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(setup.ObjectName);
    setWindowTitle(QStringLiteral("Фильтр"));
    if (setup.FixedFrame)
        platform::fixedWindowFrame(this);
    else
        setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    const TFormTexts texts = AttachFormTexts(this, {setup.Section, setup.LanguageFile, QStringLiteral(","), true});
    Language = texts.Language;
    FormCaption1 = texts.Caption;
    m_column = new QVBoxLayout(this);
    m_grid = new QGridLayout();
    m_rows = std::make_unique<TFilterRows>(this, m_grid, setup.NotText);
}

TFilterWindow::~TFilterWindow() = default;

void TFilterWindow::Finish()
{
    m_column->addLayout(m_grid);
    const TFilterButtons buttons = AddFilterButtons(
        this, m_column, m_setup.FindText, m_setup.ClearText, QStringLiteral("Закрыть"),
        [this] { Guarded(this, [&] { cmdFindClick(); }); }, [this] { Guarded(this, [&] { cmdRestoreClick(); }); });
    cmdFind = buttons.Find;
    cmdRestore = buttons.Restore;
    cmdCancel = buttons.Cancel;
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    TranslateForm(this, Language, m_setup.Font ? std::optional<QFont>(m_setup.Font(font())) : std::nullopt);
    Guarded(this, [&] { FillLists(); });
    ShowRecord();
    platform::attachPlacement(this, m_setup.Placement, platform::PlacementKind::PositionOnly);
}

void TFilterWindow::cmdFindClick()
{
    for (QComboBox *c : EditableCombos())
        ComboExitRule(c, m_setup.AllText);
    TakeConditions();
    emit Applied();
}

void TFilterWindow::cmdRestoreClick()
{
    ClearConditions();
    if (m_setup.Clear == TFilterWindowSetup::TClear::TakeCleared) {
        cmdFindClick();
        return;
    }
    emit Applied();
    if (m_setup.Clear == TFilterWindowSetup::TClear::ApplyAndClose)
        close();
}

bool TFilterWindow::HandleKey(int key, Qt::KeyboardModifiers mods)
{
    return RunFilterKey(
        key, mods, [this] { Guarded(this, [&] { cmdFindClick(); }); }, [this] { close(); },
        [this] { Guarded(this, [&] { cmdRestoreClick(); }); });
}

bool TFilterWindow::eventFilter(QObject *watched, QEvent *event)
{
    const auto key = [this](int k, Qt::KeyboardModifiers mods) { return HandleKey(k, mods); };
    const auto left = [this](QComboBox *c) {
        if (EditableCombos().contains(c))
            ComboExitRule(c, m_setup.AllText);
    };
    return FilterWindowEvent(watched, event, key, left) || QWidget::eventFilter(watched, event);
}

void TFilterWindow::closeEvent(QCloseEvent *event)
{
    emit Closed();
    event->accept();
}

void FollowFilterWindow(TFilterWindow *window, QAbstractButton *button, bool &shown, const QString &offCaption,
                        const std::function<void()> &apply)
{
    QObject::connect(window, &TFilterWindow::Applied, window, [window, apply] { Guarded(window, apply); });
    QObject::connect(window, &TFilterWindow::Closed, button, [button, &shown, offCaption] {
        shown = false;
        button->setText(offCaption);
    });
}

void ToggleFilterWindow(QAbstractButton *button, bool &shown, QWidget *shownWindow, const std::function<QWidget *()> &make,
                        const QString &onCaption, const QString &offCaption)
{
    if (shown) {
        button->setText(offCaption);
        delete shownWindow;
        shown = false;
        return;
    }
    button->setText(onCaption);
    QWidget *window = make();
    shown = true;
    window->show();
}

} // namespace kit
