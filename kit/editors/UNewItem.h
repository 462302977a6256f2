#pragma once
// The picker of a new name (a person, a specialty, ...): a box offering the names of a list
// table that start with what is typed; a name not in the list is added to it (after the "AddSQ"
// question when the catalogue asks), a name already there is only chosen.
#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace platform::db {
class TDataSet;
}

namespace kit {

class TLanguage;

class TfrmNewItem : public QDialog {
    Q_OBJECT
public:
    // languageFile: empty = the user's.
    explicit TfrmNewItem(QWidget *parent = nullptr, const QString &languageFile = QString());

    QLabel *Label1 = nullptr;
    QComboBox *cbName = nullptr;
    QPushButton *bOk = nullptr, *bCancel = nullptr;
    TLanguage *Language = nullptr;

    // The list the names come from and go to, its name field and its key field.
    void SetList(platform::db::TDataSet *list, const QString &listField, const QString &keyField = QStringLiteral("ID"));
    // Whether the question is put before a name is added (the catalogue's setting).
    std::function<bool()> AskBeforeAdd;

    // The names offered for a typed text: those starting with it (case as typed); all when empty.
    QStringList Offered(const QString &typed) const;
    // Takes the typed name: an existing one (letter case ignored) is chosen and the list stays
    // on it; a new one is added after the question; a blank text or an answer other than Yes
    // adds nothing. True when the list stands on the name.
    bool CommitName();
    // The key of the row chosen or added by CommitName (null when none).
    QVariant Key() const { return m_key; }

private:
    void refill(const QString &typed);
    platform::db::TDataSet *m_list = nullptr;
    QString m_listField, m_keyField;
    QStringList m_names;
    QVariant m_key;
    bool m_filling = false;
};

} // namespace kit
