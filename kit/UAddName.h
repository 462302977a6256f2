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

// Which plug-in asks: the film for a cassette and the CD's work keep the choice in the settings;
// the book's work keeps it until the plug-in is loaded again.
enum class TAddNameKind { Film, BookWork, CDWork };

class TfrmAddName : public QDialog {
    Q_OBJECT
public:
    // addQuery: the plug-in's AddQuery variable, changed by the check box.
    // store: the registry for the setting (nullptr: the user's). languageFile: empty = the user's.
    TfrmAddName(TAddNameKind kind, bool &addQuery, QWidget *parent = nullptr,
                platform::RegistryStore *store = nullptr, const QString &languageFile = QString());

    QLabel *Label1 = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    TLanguage *Language = nullptr;
    TMX_FormCaption *FormCaption1 = nullptr; // books only

    void CheckBox1Click();

    // Asks when addQuery is set; true when the answer was "yes". Without the setting: false.
    static bool Ask(TAddNameKind kind, bool &addQuery, QWidget *parent);

private:
    TAddNameKind m_kind;
    bool &m_addQuery;
    platform::RegistryStore *m_store;
};

} // namespace kit
