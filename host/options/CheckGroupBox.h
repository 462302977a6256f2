#pragma once
// A group box whose caption is a check box: unchecking it disables everything inside the box
// but the caption box itself.
#include "kit/controls/Alignment.h"

#include <QCheckBox>
#include <QGroupBox>

namespace host {

// The caption box. It adds no behaviour of its own; its class tells it apart from the contents.
class TXCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TXCheckBox(QWidget *parent = nullptr) : QCheckBox(parent) {}
};

// The box keeps its contents in Contents(): put child controls there (or a layout on it).
// Unchecking disables Contents() as a whole, so a control that was disabled for a reason of
// its own stays disabled when the box is checked again, and one enabled meanwhile shows as
// enabled only once the box is checked. Disabling the whole box disables the caption too.
class TCheckCustomGroupBox : public QGroupBox {
    Q_OBJECT
    // A language file reaches the caption box's text as Box.Caption.
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)

public:
    explicit TCheckCustomGroupBox(QWidget *parent = nullptr);
    ~TCheckCustomGroupBox() override;

    QString Caption() const;
    // A caption that cannot fit in the widest the box may become (its maximum width) is
    // refused: the old caption stays. Returns whether it was taken.
    bool SetCaption(const QString &caption);
    kit::TAlignment BoxAlignment() const;
    void SetBoxAlignment(kit::TAlignment alignment);
    bool Checked() const { return m_checked; }
    // Sets the caption box and runs CheckBoxClick, as a click on it would.
    void SetChecked(bool checked);

    TXCheckBox *CaptionBox() const { return m_box; }
    QWidget *Contents() const { return m_contents; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

signals:
    // After the contents followed the caption box (also when Checked was set from code).
    void OnCheckBoxClick(host::TCheckCustomGroupBox *sender);

protected:
    virtual void CheckBoxClick();
    void AdjustBoxWidth();
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void placeContents();
    int captionWidth(const QString &text) const;

    TXCheckBox *m_box = nullptr;
    QWidget *m_contents = nullptr;
    bool m_checked = true;
};

class TCheckGroupBox : public TCheckCustomGroupBox {
    Q_OBJECT
public:
    using TCheckCustomGroupBox::TCheckCustomGroupBox;
};

} // namespace host
