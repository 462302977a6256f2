/*
 * Tests Settings against a RegistryStore file in a temporary directory, with FakeKeyring installed
 * as the secret store. Most tests plant a raw value of a chosen type through RegistryStore, then
 * read or write it through Settings and check how types convert, how value names match regardless
 * of case, and which stored type survives a write. init runs before every test, so each starts
 * with no file and an empty, working keyring. Proxy passwords go only to the keyring. A damaged
 * file and plain writes to ProxyPass must throw, not fall back to defaults.
 */
#include "platform/core/Settings.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/platform/core/TestFiles.h"

using namespace platform;

namespace {

// A keyring that answers from memory, or refuses as a machine without one does.
class FakeKeyring : public SecretStore {
public:
    // Set to false to play a machine without a keyring: every call then returns Unavailable and
    // fills error, which the no-keyring and old-password tests rely on.
    bool available = true;
    // Keyed by "service/key", so a test can look for "Varnel Catalog/ProxyPass" directly.
    QHash<QString, QString> secrets;

    Status read(const QString &service, const QString &key, QString &secret, QString &error) override
    {
        if (!available) {
            error = QStringLiteral("no keyring");
            return Unavailable;
        }
        // Same joined key as write and remove, so a secret written under one service and key reads
        // back only under that pair.
        auto it = secrets.find(service + QLatin1Char('/') + key);
        if (it == secrets.end())
            return NotFound;
        secret = *it;
        return Ok;
    }
    Status write(const QString &service, const QString &key, const QString &secret, QString &error) override
    {
        if (!available) {
            error = QStringLiteral("no keyring");
            return Unavailable;
        }
        secrets.insert(service + QLatin1Char('/') + key, secret);
        return Ok;
    }
    Status remove(const QString &service, const QString &key, QString &error) override
    {
        if (!available) {
            error = QStringLiteral("no keyring");
            return Unavailable;
        }
        // QHash::remove returns how many entries it dropped, so removing an absent secret reports
        // NotFound rather than Ok.
        return secrets.remove(service + QLatin1Char('/') + key) ? Ok : NotFound;
    }
};

// How store() plants a test value; Nothing leaves the name absent, so the default path is
// exercised.
enum class Stored { Nothing, String, Dword, Binary };
} // namespace

// Needed so Stored can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Stored)

class TestSettings : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_path;
    FakeKeyring m_keyring;

    // Writes through its own RegistryStore on m_path, separate from the one the test then opens,
    // so the value is seen only as read back from the same path.
    void store(Stored how, const QString &name, const QVariant &raw)
    {
        RegistryStore r(m_path);
        const QString key = Settings::catalogKey();
        switch (how) {
        case Stored::Nothing: break;
        case Stored::String: r.writeString(key, name, raw.toString()); break;
        case Stored::Dword: r.writeDword(key, name, raw.toUInt()); break;
        case Stored::Binary: r.writeBinary(key, name, raw.toByteArray()); break;
        }
    }

private slots:
    void init()
    {
        // Deleting the file gives every test an empty store, whatever the previous test left.
        m_path = m_dir.filePath(QStringLiteral("registry.reg"));
        QFile::remove(m_path);
        // Assigning a fresh FakeKeyring clears secrets and sets available back to true before it
        // is installed again.
        m_keyring = FakeKeyring();
        setSecretStore(&m_keyring);
    }
    // Unset after each test so Settings holds no pointer to this fixture's keyring between tests.
    void cleanup() { setSecretStore(nullptr); }

    void readBool_data()
    {
        QTest::addColumn<Stored>("how");
        QTest::addColumn<QVariant>("raw");
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("expected");
        QTest::newRow("missing, default true") << Stored::Nothing << QVariant() << true << true;
        QTest::newRow("missing, default false") << Stored::Nothing << QVariant() << false << false;
        // Strings are read as integers after trimming blanks; any nonzero value is true, so " 1 "
        // and "-3" both give true.
        QTest::newRow("string 1") << Stored::String << QVariant("1") << false << true;
        QTest::newRow("string 0") << Stored::String << QVariant("0") << true << false;
        QTest::newRow("string with blanks") << Stored::String << QVariant(" 1 ") << false << true;
        QTest::newRow("string other number") << Stored::String << QVariant("-3") << false << true;
        // Text that is not a number, such as "yes" or "true", keeps the default rather than
        // counting as false.
        QTest::newRow("string not a number keeps default true") << Stored::String << QVariant("yes") << true << true;
        QTest::newRow("string not a number keeps default false") << Stored::String << QVariant("true") << false << false;
        // An empty string also keeps the default.
        QTest::newRow("empty string") << Stored::String << QVariant("") << true << true;
        QTest::newRow("dword 1") << Stored::Dword << QVariant(1u) << false << true;
        QTest::newRow("dword 0") << Stored::Dword << QVariant(0u) << true << false;
        // A binary value is not read as a bool, even when it holds 1.
        QTest::newRow("binary gives default") << Stored::Binary << QVariant(QByteArray("\x01", 1)) << false << false;
    }
    void readBool()
    {
        QFETCH(Stored, how);
        QFETCH(QVariant, raw);
        QFETCH(bool, defaultValue);
        QFETCH(bool, expected);
        store(how, QStringLiteral("UseProxy"), raw);
        RegistryStore r(m_path);
        Settings s(&r);
        // Stored as "UseProxy" and read as "useproxy": value names match regardless of case.
        QCOMPARE(s.ReadBool(QStringLiteral("useproxy"), defaultValue), expected);
    }

    void readInteger_data()
    {
        QTest::addColumn<Stored>("how");
        QTest::addColumn<QVariant>("raw");
        QTest::addColumn<int>("expected");
        QTest::newRow("missing") << Stored::Nothing << QVariant() << 77;
        QTest::newRow("dword") << Stored::Dword << QVariant(12u) << 12;
        // A DWORD is read as a signed 32-bit int: 0x8000000F is 2147483663, minus 2^32 gives
        // -2147483633.
        QTest::newRow("dword high bit is negative") << Stored::Dword << QVariant(0x8000000Fu) << int(0x8000000F - 0x100000000LL);
        QTest::newRow("dword all ones") << Stored::Dword << QVariant(0xFFFFFFFFu) << -1;
        QTest::newRow("string") << Stored::String << QVariant("12") << 12;
        QTest::newRow("negative string") << Stored::String << QVariant("-1") << -1;
        // Trailing text makes the whole string invalid, so 77 is returned rather than 12.
        QTest::newRow("string not a number") << Stored::String << QVariant("12px") << 77;
        // "4294967295" does not fit an int, so the default comes back, unlike the same bits stored
        // as a DWORD, which read as -1.
        QTest::newRow("string out of range") << Stored::String << QVariant("4294967295") << 77;
        QTest::newRow("binary") << Stored::Binary << QVariant(QByteArray(4, '\x01')) << 77;
    }
    void readInteger()
    {
        QFETCH(Stored, how);
        QFETCH(QVariant, raw);
        QFETCH(int, expected);
        store(how, QStringLiteral("FontSize"), raw);
        RegistryStore r(m_path);
        QCOMPARE(Settings(&r).ReadInteger(QStringLiteral("FontSize"), 77), expected);
    }

    void integerKeepsItsStoredForm()
    {
        RegistryStore r(m_path);
        Settings s(&r);
        const QString key = Settings::catalogKey();
        // New: a DWORD.
        s.WriteInteger(QStringLiteral("DefaultBookState"), -1);
        QCOMPARE(r.valueType(key, QStringLiteral("DefaultBookState")), RegType::Dword);
        // -1 goes into a new value as its 32-bit pattern 0xFFFFFFFF.
        QCOMPARE(r.readDword(key, QStringLiteral("DefaultBookState")), 0xFFFFFFFFu);
        // Stored as the string "12": read as 12 and written back as a string.
        r.writeString(key, QStringLiteral("OutBookColor"), QStringLiteral("12"));
        QCOMPARE(s.ReadInteger(QStringLiteral("OutBookColor"), 255), 12);
        // Writing to a name that already holds a string keeps it a string with decimal text.
        s.WriteInteger(QStringLiteral("OutBookColor"), s.ReadInteger(QStringLiteral("OutBookColor"), 255));
        QCOMPARE(r.valueType(key, QStringLiteral("OutBookColor")), RegType::String);
        QCOMPARE(r.readString(key, QStringLiteral("OutBookColor")), QStringLiteral("12"));
        // A DWORD with the high bit set makes the round trip unchanged.
        r.writeDword(key, QStringLiteral("OutVideoColor"), 0x8000000F);
        // Read gives -2147483633, and writing that back reproduces the same DWORD bits.
        s.WriteInteger(QStringLiteral("OutVideoColor"), s.ReadInteger(QStringLiteral("OutVideoColor"), 0));
        QCOMPARE(r.valueType(key, QStringLiteral("OutVideoColor")), RegType::Dword);
        QCOMPARE(r.readDword(key, QStringLiteral("OutVideoColor")), 0x8000000Fu);
        // A binary value is replaced by a DWORD.
        r.writeBinary(key, QStringLiteral("FontStyle"), QByteArray("\x01"));
        // A binary value is not kept: the write turns it into a DWORD.
        s.WriteInteger(QStringLiteral("FontStyle"), 3);
        QCOMPARE(r.valueType(key, QStringLiteral("FontStyle")), RegType::Dword);
    }

    void booleanIsWrittenAsText()
    {
        RegistryStore r(m_path);
        Settings s(&r);
        const QString key = Settings::catalogKey();
        r.writeDword(key, QStringLiteral("BookInfo"), 1);
        QVERIFY(s.ReadBool(QStringLiteral("BookInfo"), false));
        // Unlike integers, bools do not keep a DWORD form: WriteBool always stores the text "1" or
        // "0".
        s.WriteBool(QStringLiteral("BookInfo"), s.ReadBool(QStringLiteral("BookInfo"), false));
        QCOMPARE(r.valueType(key, QStringLiteral("BookInfo")), RegType::String);
        QCOMPARE(r.readString(key, QStringLiteral("BookInfo")), QStringLiteral("1"));
        s.WriteBool(QStringLiteral("BookInfo"), false);
        QCOMPARE(r.readString(key, QStringLiteral("BookInfo")), QStringLiteral("0"));
    }

    void strings()
    {
        RegistryStore r(m_path);
        Settings s(&r);
        QCOMPARE(s.ReadString(QStringLiteral("BookReader"), QStringLiteral("dflt")), QStringLiteral("dflt"));
        s.WriteString(QStringLiteral("BookReader"), QStringLiteral("\"/usr/bin/fbreader\" %1"));
        QCOMPARE(s.ReadString(QStringLiteral("bookreader"), QString()), QStringLiteral("\"/usr/bin/fbreader\" %1"));
        s.WriteString(QStringLiteral("BookReader"), QString());
        // Writing an empty string creates an empty value, and it reads back as empty, not as the
        // default.
        QCOMPARE(s.ReadString(QStringLiteral("BookReader"), QStringLiteral("dflt")), QString());
        // A number stored where a text is expected reads as its decimal text.
        r.writeDword(Settings::catalogKey(), QStringLiteral("CDDBPort"), 0xFFFFFFFF);
        // A DWORD read as a string gives its signed decimal text, so 0xFFFFFFFF reads as "-1".
        QCOMPARE(s.ReadString(QStringLiteral("CDDBPort"), QString()), QStringLiteral("-1"));
    }

    void shortStringsAreCut_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // WriteString255 keeps at most 255 UTF-16 units: 300 become 255, and 255 stays whole.
        QTest::newRow("300 characters") << QString(300, QLatin1Char('a')) << QString(255, QLatin1Char('a'));
        QTest::newRow("exactly 255") << QString(255, QLatin1Char('b')) << QString(255, QLatin1Char('b'));
        QTest::newRow("short") << "c" << "c";
        // Never half a character: an emoji that would straddle the cut goes whole.
        QTest::newRow("surrogate pair at the cut")
            << QString(254, QLatin1Char('d')) + QString::fromUtf8("😀x")
            << QString(254, QLatin1Char('d'));
    }
    void shortStringsAreCut()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        RegistryStore r(m_path);
        Settings s(&r);
        s.WriteString255(QStringLiteral("DefFormats"), value);
        QCOMPARE(s.ReadString(QStringLiteral("DefFormats"), QString()), expected);
    }

    void sectionKey()
    {
        RegistryStore r(m_path);
        Settings s(&r);
        // The section every Settings name lives under.
        QCOMPARE(s.key(), QStringLiteral("Software\\Varnel\\Catalog"));
        s.WriteInteger(QStringLiteral("FontSize"), 10);
        // The file uses REGEDIT-style sections under HKEY_CURRENT_USER, with DWORDs as eight
        // lowercase hex digits: 10 is written as 0000000a.
        QVERIFY(readBytes(m_path).contains("[HKEY_CURRENT_USER\\Software\\Varnel\\Catalog]\n\"FontSize\"=dword:0000000a"));
        // The grid layouts reach the same values as "SOFTWARE\Varnel\Catalog".
        QCOMPARE(r.readDword(QStringLiteral("SOFTWARE\\Varnel\\Catalog"), QStringLiteral("fontsize")), 10u);
    }

    void damagedStoreIsAnErrorNotDefaults()
    {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A dword entry with no digits, which the store cannot parse.
        f.write("REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Varnel\\Catalog]\n\"FontSize\"=dword:\n");
        f.close();
        RegistryStore r(m_path);
        Settings s(&r);
        // Both reading and writing throw RegistryError instead of returning 8 or rewriting the
        // file.
        QVERIFY_THROWS_EXCEPTION(RegistryError, s.ReadInteger(QStringLiteral("FontSize"), 8));
        QVERIFY_THROWS_EXCEPTION(RegistryError, s.WriteInteger(QStringLiteral("FontSize"), 8));
        // The damaged line is still there, so the failed write did not replace the file.
        QVERIFY(readBytes(m_path).contains("dword:\n"));
    }

    void proxyPasswordGoesToTheKeyring()
    {
        RegistryStore r(m_path);
        Settings s(&r);
        QString error;
        // On success, WriteProxyPass returns true and leaves error empty.
        QVERIFY(s.WriteProxyPass(QStringLiteral("s3cret"), &error));
        QVERIFY(error.isEmpty());
        // Service "Varnel Catalog", key "ProxyPass".
        QCOMPARE(m_keyring.secrets.value(QStringLiteral("Varnel Catalog/ProxyPass")), QStringLiteral("s3cret"));
        // The password text never appears in the registry file.
        QVERIFY(!readBytes(m_path).contains("s3cret"));
        bool ok = false;
        QCOMPARE(s.ReadProxyPass(&ok), QStringLiteral("s3cret"));
        QVERIFY(ok);
        // An empty password removes the entry.
        QVERIFY(s.WriteProxyPass(QString()));
        QVERIFY(m_keyring.secrets.isEmpty());
        // With no entry, the read gives an empty password and still sets ok to true: a missing
        // secret is not an error.
        QCOMPARE(s.ReadProxyPass(&ok), QString());
        QVERIFY(ok);
        // Never through the plain writers.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, s.WriteString(QStringLiteral("ProxyPass"), QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, s.WriteString255(QStringLiteral("proxypass"), QStringLiteral("x")));
        QVERIFY(!s.ValueExists(QStringLiteral("ProxyPass")));
    }

    void noKeyringMeansNotStoredAndTold()
    {
        RegistryStore r(m_path);
        Settings s(&r);
        m_keyring.available = false;
        QString error;
        // With no keyring, the write fails, reports why, and does not fall back to the file.
        QVERIFY(!s.WriteProxyPass(QStringLiteral("s3cret"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!readBytes(m_path).contains("s3cret"));
        bool ok = true;
        QString readError;
        // The read also fails with ok false and a message, rather than returning a silent empty
        // password.
        QCOMPARE(s.ReadProxyPass(&ok, &readError), QString());
        QVERIFY(!ok);
        QVERIFY(!readError.isEmpty());
    }

    void plainPasswordLeftByAnOldStoreIsRemoved()
    {
        RegistryStore r(m_path);
        r.writeString(Settings::catalogKey(), QStringLiteral("ProxyPass"), QStringLiteral("old"));
        Settings s(&r);
        // A plain-text ProxyPass left in the file is hidden from ReadString, which returns the
        // caller's default instead.
        QCOMPARE(s.ReadString(QStringLiteral("ProxyPass"), QString()), QString()); // never read in the clear
        QVERIFY(s.WriteProxyPass(QStringLiteral("new")));
        // A successful WriteProxyPass deletes the plain-text value from the file.
        QVERIFY(!r.valueExists(Settings::catalogKey(), QStringLiteral("ProxyPass")));
        // Also when the keyring does not take the new one: a text in the clear is never read.
        r.writeString(Settings::catalogKey(), QStringLiteral("ProxyPass"), QStringLiteral("old"));
        m_keyring.available = false;
        QVERIFY(!s.WriteProxyPass(QStringLiteral("newer")));
        // The plain-text value is deleted even when the keyring refuses the new password.
        QVERIFY(!r.valueExists(Settings::catalogKey(), QStringLiteral("ProxyPass")));
    }
};

// The test runner needs no GUI application.
QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
