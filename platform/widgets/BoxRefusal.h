#pragma once
// A box of a record editor whose typed text its field cannot take: the text is kept, unwritten,
// and the user told why once, when the box is left; a save names every such box.
#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace platform::db {
class TField;
}

namespace platform::widgets {

// Implemented by the data-aware boxes: the reason why what the user typed into the box since
// its record was shown cannot be stored; empty when it can, or when nothing was typed (a value
// stored before, even one longer than its field, is the record's, not the user's).
class TTypedBox {
public:
    virtual ~TTypedBox() = default;
    virtual QString TypedProblem() const = 0;
};

// The reason of a box that implements TTypedBox; empty for any other widget.
QString typedProblemOf(const QWidget *box);

// What the user sees as the box's name: the label it is the buddy of, else the label just left
// of it on its line; empty when neither is there.
QString boxCaption(const QWidget *box);

// The box was left with a text it cannot store: the reason is told with the box's caption,
// once for what the user did, and the box gets the focus back (its page shown). What the user
// did goes through first (a click on the window's Exit); the reason is told after it unless
// that closed the window or a save named the box (see refusalsToldBySave).
void refuseLeftBox(QWidget *box, const QString &problem);

// While a refusal is told or its box takes the focus back: the control the focus passes
// through was not left by the user, and does nothing of its own on leaving.
bool refusalUnderway();

// A save has named the boxes that stop it: what is waiting to be told is dropped.
void refusalsToldBySave();

// Runs step once the user's click or key being handled has gone through (a mouse button held
// down: after its release), unless context is gone by then.
void afterClick(QObject *context, std::function<void()> step);

} // namespace platform::widgets
