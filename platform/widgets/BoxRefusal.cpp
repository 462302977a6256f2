#include "platform/widgets/BoxRefusal.h"

#include "platform/core/UiService.h"
#include "platform/widgets/PageForward.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <utility>

namespace platform::widgets {

namespace {

// One refusal is told for what the user did: while it is told, or the focus is given back, the
// focus moving out of another box tells nothing (a tab change, two refused boxes in a row).
bool g_telling = false;
// A refusal that waits for the click that left the box to go through.
QPointer<QWidget> g_untoldBox;

void giveFocusBack(QWidget *box)
{
    const bool was = std::exchange(g_telling, true);
    BringPageForward(box);
    box->setFocus(Qt::OtherFocusReason);
    g_telling = was;
}

void tellNow(QWidget *box, const QString &problem)
{
    QPointer<QWidget> b(box);
    const QString caption = boxCaption(box);
    g_telling = true;
    platform::ui().error(box, caption.isEmpty() ? problem : caption + QStringLiteral(": ") + problem);
    g_telling = false;
    if (!b || !b->window()->isVisible())
        return;
    giveFocusBack(b);
    // A window active again after the message gives the focus to the control it had; the box
    // takes it back.
    QTimer::singleShot(0, b, [b] {
        if (b && b->isVisible() && !typedProblemOf(b).isEmpty())
            giveFocusBack(b);
    });
}

bool canTell(const QWidget *box)
{
    return box && box->window()->isVisible() && QApplication::activeWindow() == box->window();
}

void tellUntold(QWidget *box)
{
    if (!box || g_untoldBox != box)
        return;
    g_untoldBox = nullptr;
    const QString problem = typedProblemOf(box);
    if (!problem.isEmpty() && canTell(box))
        tellNow(box, problem);
}

// Runs a step once the click (or key) being handled has gone through: a button pressed and
// not yet released waits for its release.
class AfterClick : public QObject {
public:
    AfterClick(QObject *context, std::function<void()> step) : QObject(context), m_step(std::move(step))
    {
        if (QGuiApplication::mouseButtons() != Qt::NoButton)
            qApp->installEventFilter(this);
        else
            later();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyPress) {
            qApp->removeEventFilter(this);
            later();
        }
        return false;
    }

private:
    void later()
    {
        QTimer::singleShot(0, this, [this] {
            deleteLater();
            if (const auto step = std::exchange(m_step, nullptr))
                step();
        });
    }
    std::function<void()> m_step;
};

} // namespace

void afterClick(QObject *context, std::function<void()> step) { new AfterClick(context, std::move(step)); }

namespace {

QString cleanCaption(QString t)
{
    t.remove(QLatin1Char('&'));
    t = t.trimmed();
    while (t.endsWith(QLatin1Char(':')))
        t.chop(1);
    return t.trimmed();
}

} // namespace

QString typedProblemOf(const QWidget *box)
{
    const auto *typed = dynamic_cast<const TTypedBox *>(box);
    return typed ? typed->TypedProblem() : QString();
}

QString boxCaption(const QWidget *box)
{
    QWidget *window = box->window();
    if (window->layout())
        window->layout()->activate();
    const QRect b(box->mapTo(window, QPoint(0, 0)), box->size());
    QLabel *left = nullptr;
    int leftEdge = 0;
    for (QLabel *l : window->findChildren<QLabel *>()) {
        if (l->buddy() == box)
            return cleanCaption(l->text());
        if (!l->isVisibleTo(window) || cleanCaption(l->text()).isEmpty())
            continue;
        const QRect r(l->mapTo(window, QPoint(0, 0)), l->size());
        if (r.right() <= b.left() + 2 && r.center().y() >= b.top() && r.center().y() <= b.bottom()
            && (!left || r.right() > leftEdge)) {
            left = l;
            leftEdge = r.right();
        }
    }
    return left ? cleanCaption(left->text()) : QString();
}

void refuseLeftBox(QWidget *box, const QString &problem)
{
    if (g_telling || problem.isEmpty() || !canTell(box) || g_untoldBox)
        return;
    // Told once what the user did has gone through: a click elsewhere in the window (its Exit,
    // another page) goes first, and may name the box itself.
    g_untoldBox = box;
    QPointer<QWidget> b(box);
    afterClick(box, [b] { tellUntold(b); });
}

void refusalsToldBySave() { g_untoldBox = nullptr; }

bool refusalUnderway() { return g_telling; }

} // namespace platform::widgets
