#pragma once
// The question whether the item just chosen goes into its container's name, with a box that
// stops the question.
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace platform {
class RegistryStore;
}

namespace kit {

class TLanguage;
class TMX_FormCaption;

// The question: the name of its label (the language file's key) and its text before translation.
struct TAddNameQuestion {
    QString LabelName, Text;
};
// What sets a question apart. Without options it has the user font and "do not ask again" holds
// until the plug-in is loaded again.
enum class TAddNameOption {
    PaintedCaption = 0x1, // a painted caption instead of the user font
    StoresChoice = 0x2    // "do not ask again" is written to the settings
};
Q_DECLARE_FLAGS(TAddNameOptions, TAddNameOption)

class TfrmAddName : public QDialog {
    Q_OBJECT
public:
    // addQuery: the plug-in's AddQuery variable, changed by the check box.
    // store: the registry for the setting (nullptr: the user's). languageFile: empty = the user's.
    TfrmAddName(const TAddNameQuestion &question, TAddNameOptions options, bool &addQuery, QWidget *parent = nullptr,
                platform::RegistryStore *store = nullptr, const QString &languageFile = QString());

    QLabel *Label1 = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    TLanguage *Language = nullptr;
    TMX_FormCaption *FormCaption1 = nullptr; // with PaintedCaption only

    void CheckBox1Click();

    // Asks when addQuery is set; true when the answer was "yes". Without the setting: false.
    static bool Ask(const TAddNameQuestion &question, TAddNameOptions options, bool &addQuery, QWidget *parent,
                    const QString &languageFile = QString());

private:
    TAddNameOptions m_options;
    bool &m_addQuery;
    platform::RegistryStore *m_store;
};

} // namespace kit

Q_DECLARE_OPERATORS_FOR_FLAGS(kit::TAddNameOptions)
