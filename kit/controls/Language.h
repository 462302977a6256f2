#pragma once
// Language files: their texts put on forms and data modules, and texts by id for code.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace kit {

// The localisation component of a form or data module.
//
// A language file (UTF-8 INI, see platform::IniFile) holds [General] Charset, [Messages] (texts
// by id for code) and one section per form. Each key of a form's section is a dotted path of
// objectNames ending in a property name, e.g.
//     VideoForm.Caption=Video
//     VideoForm.cmdExit.Caption=Exit
//     VDM.tblCassetteName.DisplayLabel=Name
// Names match without case. The walk starts at the owner's owner (the form's parent, or, for a
// form without one, a root whose only child is the form), so the first segment is the form's
// own objectName (set it!); each further segment is searched among all descendants of the
// object reached so far (nearest first), except what another form holds: a child window or
// dialog, or an object with a TLanguage of its own, can be named itself, but its contents
// belong to its own section. A key without "." addresses the owner's owner itself.
//
// Only text properties can be set, since a language file is outside input:
//     Caption  window title (windows, dock widgets), text (buttons, labels, actions), title
//              (group boxes, menus), tab text (a page of a QTabWidget)
//     Hint     tool tip and status tip
//     Text     text of line edits, editable combo boxes, text edits, labels, buttons
//     Items    entries of a combo box or list widget, texts of the radio buttons of a group box
//     Lines    lines of a plain or rich text edit
//     Tabs     tab texts of a tab bar or tab widget
//     DisplayLabel
// Any other key (a tag, an SQL text, a table or file name, a path...) is ignored.
//
// Objects that are not widgets take part through properties: any QObject below the form whose
// objectName matches a segment and that has a property (Q_PROPERTY or dynamic) named Caption,
// Hint, Text, Items, Lines, Tabs or DisplayLabel of type QString or QStringList gets that
// property set; an int property takes a whole number (anything else skips the key). That is how
// a dataset field gets its DisplayLabel and a grid column its Caption: give the field/column
// object its objectName ("tblCassetteName") and a "DisplayLabel"/"Caption" property, and make
// it a descendant of the data module/form. A property of the object itself wins over the
// widget mapping above.
//
// List values (Items, Lines, Tabs) are split on Separator: each part trimmed is a line (empty
// lines kept), a last part is a line only when not empty; with an empty Separator the whole
// value is one line.
//
// The file is read afresh at every call; nothing is kept between calls.
class TLanguage : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString LanguageFile READ LanguageFile WRITE setLanguageFile)
    Q_PROPERTY(QString IniSection READ IniSection WRITE setIniSection)
    Q_PROPERTY(QString Separator READ Separator WRITE setSeparator)
    Q_PROPERTY(int Charset READ Charset)

public:
    // owner: the form or data module (becomes the QObject parent).
    explicit TLanguage(QObject *owner);
    ~TLanguage() override;

    QString LanguageFile() const { return m_languageFile; }
    void setLanguageFile(const QString &path) { m_languageFile = path; }
    QString IniSection() const { return m_iniSection; }
    void setIniSection(const QString &section) { m_iniSection = section; }
    // Empty after construction; setting a blank text stores ",", anything else is kept as is.
    QString Separator() const { return m_separator; }
    void setSeparator(const QString &separator);
    // Windows character-set number of the texts, from [General] Charset at each Translate().
    int Charset() const { return m_charset; }

    // (sender, component, property name, old value (text properties only), new value): called
    // for every key that reaches an object with a non-empty value, before the value is applied;
    // it may change newValue. It also sees keys that name no text property (which are then
    // still not applied), so a form can handle a key of its own here.
    using TranslateEvent = std::function<void(TLanguage *sender, QObject *component,
                                              const QString &propertyName,
                                              const QString &oldValue, QString &newValue)>;
    TranslateEvent OnTranslate;

    // Applies section IniSection of LanguageFile to the owner's objects.
    void Translate();
    // Applies one key/value pair as Translate() does.
    void TranslateProperty(const QString &key, const QString &value);
    // [Messages] Id; a missing id gives the id itself.
    QString GetMessageText(const QString &id) const;
    // [Section] Ident; missing gives Ident.
    QString GetSectionText(const QString &section, const QString &ident) const;

    // A text split into lines on this component's Separator (the list rule above).
    QStringList SplitLines(const QString &text) const;
    static QStringList SplitLines(const QString &text, const QString &separator);

signals:
    void OnBeforeTranslation(QObject *sender);
    void OnAfterTranslation(QObject *sender);

private:
    QString m_languageFile;
    QString m_iniSection;
    QString m_separator;
    int m_charset = 0;
};

// Full path of the language file in use: programDir()/ + the setting CurLanguage, or
// defaultName when it is not set ("english.lng" in the host, "russian.lng" in some plug-ins).
// Only the file name of the setting is used, never a folder it may contain.
QString languageFilePath(const QString &defaultName = QStringLiteral("english.lng"));

} // namespace kit
