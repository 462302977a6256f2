/*
 * Checks the static tables that describe the catalogues and their settings, and how those defaults
 * are read. Each catalogue must be numbered in table order, with an alias, folder and ".ini"
 * schema of its own, and both of its check setting names must be in the settings catalogue.
 * Setting names must be unique regardless of case, and each host default must have the type of its
 * setting. Path defaults are worked out from the program folder, and a fresh registry store read
 * through Settings must return every default without writing a file. init points each test at a
 * registry file that does not exist yet.
 */
#include "catalogs/Catalogues.h"
#include "catalogs/SettingsCatalogue.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace catalogs;
using platform::RegistryStore;
using platform::Settings;

class TestCatalogs : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_path;

private slots:
    void init()
    {
        m_path = m_dir.filePath(QStringLiteral("registry.reg"));
        // Removing the file means every test starts with nothing stored.
        QFile::remove(m_path);
    }

    // Every catalogue once, numbered in table order, each name its own.
    void tableIsConsistent()
    {
        QSet<QString> aliases, folders, schemas, settings;
        // Catalogue numbers run from 1 to kCatalogueCount; catalogueAlias must return empty just
        // outside that range.
        for (int n = 1; n <= kCatalogueCount; ++n) {
            const CatalogueInfo &c = catalogueInfo(n);
            QCOMPARE(c.number, n);
            QCOMPARE(catalogueAlias(n), QLatin1String(c.alias));
            // Names are lowercased so that two differing only in case count as one, which the size
            // checks would then catch.
            aliases.insert(QString::fromLatin1(c.alias).toLower());
            folders.insert(QString::fromLatin1(c.folder).toLower());
            schemas.insert(QString::fromLatin1(c.schemaFile).toLower());
            QVERIFY(QString::fromLatin1(c.schemaFile).endsWith(QLatin1String(".ini")));
            for (const char *name : {c.checkOnLoad, c.packOnCheck}) {
                QVERIFY2(findSetting(QLatin1String(name)), name);
                settings.insert(QString::fromLatin1(name));
            }
        }
        QCOMPARE(aliases.size(), kCatalogueCount);
        QCOMPARE(folders.size(), kCatalogueCount);
        QCOMPARE(schemas.size(), kCatalogueCount);
        // Each catalogue adds two setting names, so the set reaches twice the count only if no
        // name is shared.
        QCOMPARE(settings.size(), 2 * kCatalogueCount);
        QVERIFY(catalogueAlias(0).isEmpty());
        QVERIFY(catalogueAlias(kCatalogueCount + 1).isEmpty());
    }

    void catalogueIsComplete()
    {
        const auto &all = settingsCatalogue();
        QSet<QString> names;
        for (const SettingInfo &info : all) {
            // Duplicates are compared case-insensitively, matching how settings are looked up.
            QVERIFY2(!names.contains(info.name.toLower()), qPrintable(info.name));
            names.insert(info.name.toLower());
            // Settings without a host default, such as RememberBook, skip the type check.
            if (!info.hostDefault.isValid())
                continue;
            switch (info.type) {
            case SettingType::Bool: QCOMPARE(info.hostDefault.typeId(), QMetaType::Bool); break;
            case SettingType::Integer: QCOMPARE(info.hostDefault.typeId(), QMetaType::Int); break;
            // Every type other than Bool and Integer, String255 included, must hold a QString
            // default.
            default: QCOMPARE(info.hostDefault.typeId(), QMetaType::QString); break;
            }
        }
        // The dialog's 64 values, then the 12 kept elsewhere.
        QCOMPARE(all.size(), 64 + 12);
        // Index 63 is the last of the dialog's 64 values, so FontStyle must end that block; the 12
        // kept elsewhere follow it.
        QCOMPARE(all[63].name, QStringLiteral("FontStyle"));
        QCOMPARE(all.front().name, QStringLiteral("BookInfo"));
        // A lowercase name still finds CurLanguage, so lookups ignore case.
        QCOMPARE(settingDefault(QStringLiteral("curlanguage")).toString(), QStringLiteral("english.lng"));
        // Every catalogue starts with state 1, its at-home state, as the default.
        QCOMPARE(settingDefault(QStringLiteral("DefaultBookState")).toInt(), 1);
        QCOMPARE(settingDefault(QStringLiteral("DefaultVideoState")).toInt(), 1);
        QCOMPARE(settingDefault(QStringLiteral("OutDataColor")).toInt(), 255);
        QCOMPARE(settingDefault(QStringLiteral("PackOnCheckCD")).toBool(), false);
        QCOMPARE(settingDefault(QStringLiteral("CDDBProt")).toInt(), 1);
        QCOMPARE(settingDefault(QStringLiteral("CGIPath")).toString(), QStringLiteral("/~cddb/cddb.cgi"));
        QCOMPARE(settingDefault(QStringLiteral("LastStartVersion")).toString(), QStringLiteral("1.4.5"));
        QCOMPARE(findSetting(QStringLiteral("BookCollectAuthorStr"))->messageId, QStringLiteral("BAuthorS"));
        QCOMPARE(findSetting(QStringLiteral("DefFormats"))->type, SettingType::String255);
        QVERIFY(!settingDefault(QStringLiteral("RememberBook")).isValid());
        QVERIFY(!settingDefault(QStringLiteral("NoSuchValue")).isValid());
    }

    void pathDefaultsFollowTheProgramFolder()
    {
        QTemporaryDir prog;
        // Path defaults are computed from the program folder at the time they are read; the folder
        // is cleared at the end so later tests do not see this temporary path.
        platform::setProgramDir(prog.path());
        QCOMPARE(settingDefault(QStringLiteral("BReportPath")).toString(), prog.path() + QStringLiteral("/reports/books"));
        QCOMPARE(settingDefault(QStringLiteral("VReportPath")).toString(), prog.path() + QStringLiteral("/reports/video"));
        QVERIFY(settingDefault(QStringLiteral("BookFiles")).toString().endsWith(QStringLiteral("/BookFiles")));
        platform::setProgramDir(QString());
    }

    void firstStartReadsEveryDefault()
    {
        RegistryStore r(m_path);
        const Settings s(&r);
        for (const SettingInfo &info : settingsCatalogue()) {
            switch (info.type) {
            case SettingType::Bool:
                QCOMPARE(readBool(s, info.name), info.hostDefault.toBool());
                break;
            case SettingType::Integer:
                QCOMPARE(readInteger(s, info.name), info.hostDefault.toInt());
                break;
            default:
                QCOMPARE(readString(s, info.name), info.hostDefault.toString());
                break;
            }
        }
        // Reading every value through an empty store must not create the registry file.
        QVERIFY(!QFile::exists(m_path)); // reading creates nothing
    }

};

QTEST_GUILESS_MAIN(TestCatalogs)
#include "test_catalogs.moc"
