/*
 * A modal list of the candidate lines, from which the user picks one. Choose fills the list, runs
 * the dialog and returns the row that done() recorded as the dialog closed. showEvent preselects
 * the first row, so pressing OK without a click picks row 0.
 */
#include "cd/UCDDBMulSel.h"

#include "cd/UMyVar.h"
#include "kit/controls/FormTexts.h"
#include "kit/controls/Language.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace disc {

TMatchForm::TMatchForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("MatchForm"));
    setWindowTitle(QString::fromUtf8("Несколько совпадающих записей найдено"));
    LstMatches = new QListWidget(this);
    LstMatches->setObjectName(QStringLiteral("LstMatches"));
    LstMatches->setSelectionMode(QAbstractItemView::SingleSelection);
    LstMatches->setMinimumSize(460, 180);
    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdNone = new QPushButton(QString::fromUtf8("Всё не подходит"), this);
    cmdNone->setObjectName(QStringLiteral("cmdNone"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdNone);
    auto *main = new QVBoxLayout(this);
    main->addWidget(LstMatches, 1);
    main->addLayout(buttons);

    Language = kit::AttachFormTexts(this, {QStringLiteral("AddName"), LanguageFile(), QString(), false}).Language;
    kit::TranslateForm(this, Language, UserFont(font()));

    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdNone, &QPushButton::clicked, this, &QDialog::reject);
    // A double click makes the item current and then accepts, just as OK does.
    connect(LstMatches, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        LstMatches->setCurrentItem(item);
        accept();
    });
    resize(560, 300);
}

void TMatchForm::SetMatches(const QStringList &lines)
{
    LstMatches->clear();
    for (const QString &line : lines) {
        // Reading stops at the first empty line; it is not skipped. The lines "a", "", "b" give
        // the single entry "a". Lines past MaxLines (100) are dropped.
        if (line.isEmpty() || LstMatches->count() >= MaxLines)
            break;
        LstMatches->addItem(line);
    }
}

void TMatchForm::showEvent(QShowEvent *event)
{
    if (LstMatches->count() > 0)
        LstMatches->setCurrentRow(0);
    QDialog::showEvent(event);
}

void TMatchForm::done(int r)
{
    // Any close other than accept gives -1: the None button, Escape or the window's close button.
    // An accepted dialog with no current row also gives -1, since currentRow is -1 then.
    m_selected = r == Accepted ? LstMatches->currentRow() : -1;
    QDialog::done(r);
}

int TMatchForm::Choose(const QStringList &lines)
{
    SetMatches(lines);
    // Cleared before the dialog runs, so a choice from an earlier Choose cannot come back.
    m_selected = -1;
    exec();
    return m_selected;
}

} // namespace disc
