#pragma once
// The settings of every catalogue and of the program, with their defaults. The generic store
// (platform::Settings) knows no names; this is the one list of them.

#include <QList>
#include <QString>
#include <QVariant>

namespace platform {
class Settings;
}

namespace catalogs {

// How a settings value is stored (see platform::Settings).
enum class SettingType { Bool, Integer, String, String255 };

// One value of the settings section with the host's default. The defaults that depend on where
// the program lives are computed when the table is asked for; a default that is a language text
// names its message id instead (the caller looks it up); a value without a host default has an
// invalid QVariant.
struct SettingInfo {
    QString name;
    SettingType type;
    QVariant hostDefault;  // bool, int or QString by type
    QString messageId;     // when not empty: the default is this message's text
    bool inDialog = true;  // edited and written by the settings dialog
};

// Every value of the "Catalog" section, in the order the settings dialog writes them, then the
// values kept outside the dialog. Grid layouts that share the key are not listed here.
// The table is built again when the program or data folder changes (tests): references into it
// are good until then.
const QList<SettingInfo> &settingsCatalogue();
// The entry of a name (case ignored), or nullptr.
const SettingInfo *findSetting(const QString &name);
// The host default of a value; invalid for unknown names and values without a default.
QVariant settingDefault(const QString &name);

// A value read with the host default of settingsCatalogue() (false / 0 / empty when none).
bool readBool(const platform::Settings &settings, const QString &name);
int readInteger(const platform::Settings &settings, const QString &name);
QString readString(const platform::Settings &settings, const QString &name);

} // namespace catalogs
