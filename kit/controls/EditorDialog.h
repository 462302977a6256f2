#pragma once
// A dialog that ends its editing when it goes: the close box, Esc and the exit button all run
// finishEditing(), and the dialog stays open on what was typed while that refuses.
#include <QDialog>

namespace kit {

class TEditorDialog : public QDialog {
public:
    using QDialog::QDialog;

public slots:
    void reject() override;

protected:
    // Saves what the dialog holds (or drops it, when its record went); false keeps it open.
    virtual bool finishEditing() = 0;
    void closeEvent(QCloseEvent *e) override;
};

} // namespace kit
