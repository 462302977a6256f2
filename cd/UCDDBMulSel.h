#pragma once
// The choice among several entries a CDDB server offers for one disc.
#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace kit {
class TLanguage;
}

namespace disc {

class TMatchForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxLines = 100;

    explicit TMatchForm(QWidget *owner);

    kit::TLanguage *Language = nullptr;
    QListWidget *LstMatches = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdNone = nullptr; // none of them fits

    // The lines up to the first empty one, at most MaxLines.
    void SetMatches(const QStringList &lines);
    // The line chosen when the window closed; -1 when none fits (or it was closed otherwise).
    int Selected() const { return m_selected; }
    // Shows the lines modally and gives the choice.
    int Choose(const QStringList &lines);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int r) override;

private:
    int m_selected = -1;
};

} // namespace disc
