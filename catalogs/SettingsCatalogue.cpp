/*
 * Holds the table of known settings: each entry's name, type and default value. Lookups and the
 * typed readers go through a cached copy of this table, so a value missing from the store falls
 * back to its table default. Some defaults are paths under the program and data folders, so the
 * cache is rebuilt whenever those folders change.
 */
#include "catalogs/SettingsCatalogue.h"

#include "platform/core/Paths.h"
#include "platform/core/Settings.h"

namespace catalogs {
namespace {

// The public CDDB service proposed until the user picks another.
const QString DefaultCddbServer = QStringLiteral("gnudb.gnudb.org");

// The helper lambdas b, i, s and s255 fill the name, type and default, leaving the later fields
// empty. The none helper leaves the default as an invalid QVariant and sets the last field to
// false. Through the typed readers, such a default reads as false, 0 or an empty string.
QList<SettingInfo> buildCatalogue()
{
    using T = SettingType;
    const QString prog = platform::programDir();
    const QString data = platform::writableDataDir();
    auto b = [](const char *name, bool def) { return SettingInfo{QString::fromLatin1(name), T::Bool, def, {}}; };
    auto i = [](const char *name, int def) { return SettingInfo{QString::fromLatin1(name), T::Integer, def, {}}; };
    auto s = [](const char *name, const QString &def) { return SettingInfo{QString::fromLatin1(name), T::String, def, {}}; };
    auto s255 = [](const char *name, const QString &def) {
        return SettingInfo{QString::fromLatin1(name), T::String255, def, {}};
    };
    auto none = [](const char *name, T type) {
        return SettingInfo{QString::fromLatin1(name), type, QVariant(), {}, false};
    };

    // The settings dialog writes these, in this order.
    QList<SettingInfo> c = {
        b("BookInfo", true),
        b("BookContent", true),
        b("BookNote", true),
        b("BookPlace", true),
        b("ShowAddBookInfo", true),
        s255("DefFormats", {}),
        s255("DefBinding", {}),
        s255("DefCondition", {}),
        s255("DefPubPlace", {}),
        s255("DefPubOrg", {}),
        s255("DefLanguages", {}),
        s("BookReader", {}),
        b("VideoInfo", true),
        b("VideoContent", true),
        b("VideoNote", true),
        b("VideoPlace", true),
        b("ShowAddVideoInfo", true),
        b("CDInfo", true),
        b("CDContent", true),
        b("CDNote", true),
        b("ShowAddCDInfo", true),
        b("AddQuery", true),
        b("AddEmpty", true),
        b("CheckOnLoadBook", true),
        b("CheckOnLoadVideo", true),
        b("CheckOnLoadCD", true),
        b("CheckOnLoadComp", true),
        b("PackOnCheckBook", false),
        b("PackOnCheckVideo", false),
        b("PackOnCheckCD", false),
        b("PackOnCheckComp", false),
        s("CurLanguage", QStringLiteral("english.lng")),
        // State 1, the first state entered, is the at-home state of a new catalogue.
        i("DefaultBookState", 1),
        i("DefaultVideoState", 1),
        i("DefaultCDState", 1),
        i("DefaultDataState", 1),
        s("BReportPath", platform::joinPath(prog, QStringLiteral("reports/books"))),
        s("VReportPath", platform::joinPath(prog, QStringLiteral("reports/video"))),
        s("BookFiles", platform::joinPath(data, QStringLiteral("BookFiles"))),
        SettingInfo{QStringLiteral("BookCollectAuthorStr"), T::String255, QString(), QStringLiteral("BAuthorS")},
        i("OutBookColor", 255),
        i("OutVideoColor", 255),
        i("OutAudioColor", 255),
        i("OutDataColor", 255),
        i("BookCollectAuthors", 2),
        s255("ExlibImageType", {}),
        b("OutFirst", true),
        b("AddSprQuery", true),
        b("CreateDesktopShortcut", true),
        s255("CDDBServer", DefaultCddbServer),
        s255("CDDBServers", DefaultCddbServer),
        s255("CDDBPort", QStringLiteral("8880")),
        s255("HTTPPort", QStringLiteral("80")),
        s255("CGIPath", QStringLiteral("/~cddb/cddb.cgi")),
        s255("ProxyServer", {}),
        s255("ProxyPort", {}),
        s255("ProxyUser", {}),
        s255("ProxyPass", {}), // lives in the keyring, never in the store
        i("CDDBProt", 1),
        b("UseProxy", false),
        b("UseProxyAut", false),
        s("FontName", QStringLiteral("Arial")),
        i("FontSize", 8),
        i("FontStyle", 0),
        // Kept outside the dialog.
        SettingInfo{QStringLiteral("LastStartVersion"), T::String, QStringLiteral("1.4.5"), {}, false},
        none("RememberBook", T::Integer),
        none("LastPathImage", T::String),
        none("DataInfo", T::Bool),
        none("DataNote", T::Bool),
        none("ShowAddDataInfo", T::Bool),
        none("ScanHidden", T::Bool),
        none("ScanReadOnly", T::Bool),
        none("ScanSystem", T::Bool),
        none("SaveScanParams", T::Bool),
        none("ScanMask", T::String),
        none("ScanDisc", T::String),
    };
    return c;
}

} // namespace

const QList<SettingInfo> &settingsCatalogue()
{
    // Some defaults are paths under the program and data folders: built again when those move
    // (tests), which is the only time earlier references become stale.
    static QList<SettingInfo> catalogue;
    static QString builtFor;
    const QString folders = platform::programDir() + QLatin1Char('\n') + platform::writableDataDir();
    // The cache key joins the two folder paths with a newline. If either path changes, the whole
    // table is rebuilt and any pointers into the old list become invalid.
    if (catalogue.isEmpty() || builtFor != folders) {
        catalogue = buildCatalogue();
        builtFor = folders;
    }
    return catalogue;
}

const SettingInfo *findSetting(const QString &name)
{
    // This is a linear, case-insensitive search, so "bookinfo" finds "BookInfo" and the first
    // match wins. The returned pointer lives in the cache and stays valid until the next rebuild.
    for (const SettingInfo &s : settingsCatalogue())
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

QVariant settingDefault(const QString &name)
{
    const SettingInfo *s = findSetting(name);
    // An unknown name gives an invalid QVariant, not an error.
    return s ? s->hostDefault : QVariant();
}

bool readBool(const platform::Settings &settings, const QString &name)
{
    // For an unknown name the fallback converts to false; readInteger falls back to 0 and
    // readString to an empty string in the same way.
    return settings.ReadBool(name, settingDefault(name).toBool());
}

int readInteger(const platform::Settings &settings, const QString &name)
{
    return settings.ReadInteger(name, settingDefault(name).toInt());
}

QString readString(const platform::Settings &settings, const QString &name)
{
    return settings.ReadString(name, settingDefault(name).toString());
}

} // namespace catalogs
