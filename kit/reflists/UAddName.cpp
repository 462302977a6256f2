/*
 * Asks with Yes and Cancel whether the chosen item goes into its container's name, with a check
 * box that turns the question off by clearing the caller's addQuery flag, which the dialog holds
 * by reference. Ask returns false at once while that flag is clear; otherwise it runs the dialog
 * modally and returns true only when it is accepted. The constructor translates the texts and sets
 * up the painted caption or the user font before it sizes the window. With StoresChoice, each
 * click of the box also writes the flag to the settings under "AddQuery".
 */
#include "kit/reflists/UAddName.h"
#include "kit/controls/FormTexts.h"

#include "kit/controls/FormFont.h"
#include "kit/controls/Guard.h"
#include "kit/controls/Language.h"
#include "kit/controls/mx_formcaption.h"
#include "platform/core/Settings.h"
#include "platform/core/UiService.h"
#include "platform/core/WindowPlacement.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kit {

TfrmAddName::TfrmAddName(const TAddNameQuestion &question, TAddNameOptions options, bool &addQuery, QWidget *parent, platform::RegistryStore *store,
                         const QString &languageFile)
    : QDialog(parent), m_options(options), m_addQuery(addQuery), m_store(store)
{
    setObjectName(QStringLiteral("frmAddName"));
    setWindowTitle(QString::fromUtf8("Добавление"));

    // Each plug-in's question has a label of its own, so one language file serves all.
    Label1 = new QLabel(question.Text, this);
    Label1->setObjectName(question.LabelName);
    Label1->setWordWrap(true);
    CheckBox1 = new QCheckBox(QString::fromUtf8("Больше не задавать этот вопрос"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    cmdOk = new QPushButton(QString::fromUtf8("Да"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdCancel = new QPushButton(QString::fromUtf8("Отмена"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    auto *main = new QVBoxLayout(this);
    main->addWidget(Label1);
    main->addWidget(CheckBox1);
    main->addLayout(buttons);

    // An empty language file falls back to languageFilePath(); the form's texts are looked up
    // under "AddName".
    const TFormTexts texts =
        AttachFormTexts(this, {QStringLiteral("AddName"), languageFile.isEmpty() ? languageFilePath() : languageFile, QString(), options.testFlag(TAddNameOption::PaintedCaption)});
    Language = texts.Language;
    FormCaption1 = texts.Caption;
    TranslateFormShowingErrors(this, Language);
    // A painted caption takes the language's charset and the translated title; only without it is
    // the user font applied.
    if (FormCaption1) {
        FormCaption1->Charset = Language->Charset();
        FormCaption1->SetCaption(windowTitle());
    } else {
        ApplyUserFont(this);
    }

    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });

    // The size is fixed only after translation and font, so it fits the final texts.
    Label1->setMinimumWidth(320);
    adjustSize();
    setFixedSize(sizeHint());
    platform::fixedWindowFrame(this);
    // Centred on the primary screen; without one the window stays where Qt puts it.
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void TfrmAddName::CheckBox1Click()
{
    // The flag changes at once, so it holds even when the dialog is then cancelled; unticking the
    // box sets it again.
    m_addQuery = !CheckBox1->isChecked();
    if (!m_options.testFlag(TAddNameOption::StoresChoice))
        return;
    // A failed settings write is shown by Guarded instead of escaping the click handler.
    Guarded(this, [this] { platform::Settings(m_store).WriteBool(QStringLiteral("AddQuery"), m_addQuery); });
}

bool TfrmAddName::Ask(const TAddNameQuestion &question, TAddNameOptions options, bool &addQuery, QWidget *parent,
                      const QString &languageFile)
{
    if (!addQuery)
        return false;
    // No store is passed, so the setting goes to the user's registry.
    TfrmAddName dlg(question, options, addQuery, parent, nullptr, languageFile);
    return dlg.exec() == QDialog::Accepted;
}

} // namespace kit
