// Opens the settings dialog over four small catalogues and saves a picture of every page.
#include "catalogs/Catalogues.h"
#include "host/schema/DatabaseCheck.h"
#include "host/options/UOption.h"
#include "kit/notes/Exlibris.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "platform/db/Aliases.h"
#include "platform/db/Session.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStackedWidget>
#include <QTemporaryDir>

// Returns 2 when no output folder is given and 1 when any catalogue fails its database check;
// otherwise it leaves eight PNGs named options_<page>_<name>.png in that folder.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString language = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("english.lng");
    QDir().mkpath(out);
    // Config, data and program folders all point into this temporary directory, so the settings
    // and databases written below never touch the user's own; QTemporaryDir removes it when main
    // returns.
    QTemporaryDir dir;
    qputenv("CATALOG_CONFIG_DIR", dir.filePath(QStringLiteral("config")).toUtf8());
    qputenv("CATALOG_DATA_DIR", dir.filePath(QStringLiteral("data")).toUtf8());
    platform::setProgramDir(dir.path());
    QStringList files = {QStringLiteral("english.lng"), QStringLiteral("russian.lng")};
    for (const catalogs::CatalogueInfo &c : catalogs::kCatalogues)
        files << QLatin1String(c.schemaFile);
    // Copy failures are not checked here; a missing source file only shows later, for example as a
    // failed CheckDatabase.
    for (const QString &f : files)
        QFile::copy(QStringLiteral(CATALOG_SOURCE_DIR "/data/") + f, dir.filePath(f));

    // The column holding the state name in each catalogue's STATES table, in the same order as
    // catalogs::kCatalogues; the loop below reads fields[i], so it relies on there being at most
    // four catalogues.
    const char *fields[4] = {"Name", "State", "Name", "NAME"};
    for (int i = 0; i < catalogs::kCatalogueCount; ++i) {
        const QString alias = QLatin1String(catalogs::kCatalogues[i].alias);
        platform::db::setAliasFolder(alias, dir.filePath(alias));
        // Builds or checks each catalogue's database in its alias folder from its schema file; a
        // false result ends the program with 1 before any dialog is shown.
        if (!host::CheckDatabase(QLatin1String(catalogs::kCatalogues[i].schemaFile), alias, false, false))
            return 1;
        platform::db::TSession s;
        s.OpenAlias(alias);
        for (const char *state : {"At home", "Lent to John", "Lost", "На полке «Б»"})
            s.ExecSQL(QStringLiteral("insert into STATES(\"%1\") values (?)").arg(QLatin1String(fields[i])),
                      {QString::fromUtf8(state)});
        // Only the first catalogue gets lookup rows: the same four names in each of six tables, 24
        // rows, mixing quotes, a percent sign and Cyrillic.
        if (i == 0)
            for (const char *t : {"Formats", "Binding", "Condition", "PubPlace", "PubOrg", "Languages"})
                for (const char *name : {"Octavo", "Hardback 'cloth'", "Москва", "100% rag"})
                    s.ExecSQL(QStringLiteral("insert into \"%1\"(Name) values (?)").arg(QLatin1String(t)),
                              {QString::fromUtf8(name)});
        s.Close();
    }
    platform::Settings st;
    st.WriteString(QStringLiteral("CurLanguage"), language);
    st.WriteString(QStringLiteral("DefPubOrg"), QStringLiteral("Москва"));
    st.WriteInteger(QStringLiteral("DefaultBookState"), 2);
    st.WriteString(QStringLiteral("FontName"), QStringLiteral("DejaVu Sans"));
    st.WriteInteger(QStringLiteral("FontSize"), 9);
    {
        // An ex-libris picture for the preview.
        QImage mark(260, 180, QImage::Format_RGB32);
        mark.fill(QColor(250, 240, 210));
        QPainter p(&mark);
        p.setPen(QPen(QColor(120, 60, 20), 6));
        p.drawRect(10, 10, 240, 160);
        p.drawEllipse(QPoint(130, 90), 50, 50);
        p.end();
        // The picture goes to the path kit::ExlibPicturePath gives for the .png extension, and
        // ExlibImageType records the same extension.
        mark.save(kit::ExlibPicturePath(QStringLiteral(".png")));
        st.WriteString(QStringLiteral("ExlibImageType"), QStringLiteral(".png"));
    }

    QString curLanguage = language;
    // shared keeps pointers to these arrays and to curLanguage, so they must outlive form; all
    // four catalogues are marked as found.
    bool checkOnLoad[4] = {true, true, true, true};
    bool packOnCheck[4] = {};
    host::TOptionShared shared;
    shared.CurLanguage = &curLanguage;
    shared.CheckOnLoad = checkOnLoad;
    shared.PackOnCheck = packOnCheck;
    shared.Found = {true, true, true, true};
    host::TOptionForm form(shared);
    form.move(20, 20);
    form.show();
    const char *names[8] = {"general", "books", "exlibris", "video", "cd", "disks", "thanks", "plugins"};
    for (int page = 0; page < 8; ++page) {
        form.ShowPage(page);
        if (page == 7)
            form.mPluginsClick();
        // Five rounds of event processing let the page lay out and repaint before it is grabbed.
        for (int k = 0; k < 5; ++k)
            QApplication::processEvents();
        form.grab().save(QDir(out).filePath(QStringLiteral("options_%1_%2.png").arg(page).arg(QLatin1String(names[page]))));
    }
    // The event loop is never entered; rejecting the dialog is the last step before exit.
    form.reject();
    return 0;
}
