#pragma once
// Profile-style INI files (language files, catalog.ini, schema files), read and changed in place.
#include <QByteArray>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace platform {

class IniError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A profile-style INI file (language files, "catalog.ini", schema files, the upgrade script).
//
// Reading follows the old profile functions exactly, because language files written for them
// must keep working:
// - a line "[name]" opens a section; "key=value" lines follow, split at the first "=";
// - section and key names match without case; blanks around keys and values are dropped;
// - a value enclosed in one pair of double or single quotes loses them;
// - when a key occurs twice in a section the first one counts; when a section occurs twice,
//   the first one counts;
// - a value is cut to MaxValueLength characters;
// - lines starting with ";" are comments; a missing file, section or key gives the default.
//
// The file is read afresh at every call, so a change made by anyone between two calls is seen
// at the next one. Text is UTF-8; a file that is not valid UTF-8 is decoded with the code page
// of its [General] Charset (0 = windows-1252, 204 = windows-1251, ...).
//
// Writing replaces the value in place (or appends the key to its section, or the section to the
// file) and keeps every other line as it was; the file is saved atomically.
struct IniMemory;

class IniFile {
public:
    static constexpr int MaxValueLength = 2047;

    explicit IniFile(const QString &path);
    // The same rules over a file's bytes held in memory: nothing is read from or written to a
    // disk, writes change the bytes (for checks that feed many texts through the rules).
    static IniFile fromBytes(const QByteArray &bytes);
    // What a file made by fromBytes() holds after its writes.
    QByteArray bytes() const;

    QString path() const { return m_path; }
    bool fileExists() const;

    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = QString()) const;
    // A decimal whole number (blanks around it allowed); anything else gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // The value as written after the "=": blanks at either end kept (a value wholly in one pair
    // of quotes still loses them). Language texts are joined with other text, so their blanks count.
    QString readWrittenString(const QString &section, const QString &key,
                              const QString &defaultValue = QString()) const;
    // readInteger() != 0.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    // Key names of the section in file order, each once (its first spelling).
    QStringList readSectionKeys(const QString &section) const;
    // Every "key=value" line of the section in file order, duplicates kept, blanks around
    // the line trimmed; comment and blank lines left out.
    QStringList readSectionLines(const QString &section) const;
    // The same lines split into (key, value) with the value rules of readString().
    QList<QPair<QString, QString>> readSectionPairs(const QString &section) const;
    // The same pairs with the values as readWrittenString() gives them.
    QList<QPair<QString, QString>> readWrittenPairs(const QString &section) const;
    // Section names in file order, each once.
    QStringList readSections() const;

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;

    // Writes fail with IniError (the file is left as it was). A value with blanks at either
    // end, or one that would lose quotes on reading, is written in double quotes so that it
    // reads back unchanged; line breaks in a value become blanks.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    // Returns false when there was nothing to erase.
    bool eraseKey(const QString &section, const QString &key);
    bool eraseSection(const QString &section);

private:
    QString m_path;
    std::shared_ptr<IniMemory> m_memory; // set by fromBytes()
};

// Whole-number text as the INI and settings readers accept it: optional blanks, optional sign,
// decimal digits, inside the 32-bit signed range.
bool parseInt32(const QString &text, int &out);

} // namespace platform
