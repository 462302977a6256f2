// Master-detail, lookup fields and the table model.
#include "tests/platform/db/DbFixture.h"

using namespace platform::db;
using namespace dbtest;

namespace {

QStringList ddl()
{
    return {
        QStringLiteral("CREATE TABLE Disks (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Code\" VARCHAR(5), \"Name\" VARCHAR(20))"),
        QStringLiteral("INSERT INTO Disks (Code, Name) VALUES ('A', 'Alpha')"),
        QStringLiteral("INSERT INTO Disks (Code, Name) VALUES ('B', 'Beta')"),
        QStringLiteral("INSERT INTO Disks (Code, Name) VALUES ('C', 'Gamma')"),
        QStringLiteral("CREATE TABLE CrossParam (\"DiskID\" INTEGER, \"DiskCode\" VARCHAR(5), \"TypeID\" INTEGER, \"Value\" VARCHAR(15))"),
        QStringLiteral("CREATE INDEX CrossParam_DiskID ON CrossParam(DiskID)"),
        QStringLiteral("INSERT INTO CrossParam VALUES (1, 'A', 1, 'red')"),
        QStringLiteral("INSERT INTO CrossParam VALUES (1, 'A', 2, 'big')"),
        QStringLiteral("INSERT INTO CrossParam VALUES (2, 'B', 1, 'blue')"),
        QStringLiteral("INSERT INTO CrossParam VALUES (3, 'X', 1, 'odd')"),
        QStringLiteral("CREATE TABLE Params (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Name\" VARCHAR(15), \"Kind\" VARCHAR(1))"),
        QStringLiteral("INSERT INTO Params (Name, Kind) VALUES ('Colour', 'p')"),
        QStringLiteral("INSERT INTO Params (Name, Kind) VALUES ('Size', 'c')"),
        QStringLiteral("CREATE TABLE Country (\"ID\" INTEGER PRIMARY KEY, \"Name\" VARCHAR(20))"),
        QStringLiteral("INSERT INTO Country VALUES (10, 'France'), (20, 'Italy')"),
        QStringLiteral("CREATE TABLE Company (\"ID\" INTEGER PRIMARY KEY, \"Name\" VARCHAR(20), \"CountryID\" INTEGER)"),
        QStringLiteral("INSERT INTO Company VALUES (1, 'Gaumont', 10), (2, 'Titanus', 20), (3, 'Nowhere', NULL)"),
        QStringLiteral("CREATE TABLE Cr_Creator (\"FilmID\" INTEGER, \"CompanyID\" INTEGER)"),
        QStringLiteral("INSERT INTO Cr_Creator VALUES (1, 1), (1, 2), (2, 3), (2, 9)"),
    };
}

// Disks as the master of CrossParam through the given fields (both closed).
struct MasterDetail {
    TTable disks;
    TDataSource dsDisk;
    TTable params;
    MasterDetail(TSession *s, const QString &indexFields, const QString &masterFields) : disks(s), params(s)
    {
        disks.TableName = QStringLiteral("Disks");
        dsDisk.SetDataSet(&disks);
        params.TableName = QStringLiteral("CrossParam");
        params.IndexFieldNames = indexFields;
        params.MasterFields = masterFields;
        params.SetMasterSource(&dsDisk);
    }
};

// Cr_Creator with each company's name looked up in Company (both closed).
struct CreatorLinks {
    TTable company;
    TTable links;
    TField *name;
    explicit CreatorLinks(TSession *s) : company(s), links(s)
    {
        company.TableName = QStringLiteral("Company");
        links.TableName = QStringLiteral("Cr_Creator");
        links.AddField(QStringLiteral("FilmID"));
        links.AddField(QStringLiteral("CompanyID"));
        name = links.AddLookupField(QStringLiteral("Company"), ftString, 50, QStringLiteral("CompanyID"), &company,
                                    QStringLiteral("ID"), QStringLiteral("Name"));
    }
};

} // namespace

class TestDbLinks : public QObject {
    Q_OBJECT
private slots:
    void detailFollowsMaster()
    {
        Fixture fx(ddl());
        MasterDetail md(fx.session.get(), QStringLiteral("DiskID"), QStringLiteral("ID")); // differently named master field
        TTable &disks = md.disks;
        TTable &params = md.params;
        int detailScrolls = 0;
        params.AfterScroll = [&](TDataSet &) { ++detailScrolls; };
        // Master closed: no current master record, so no details (and nothing read).
        params.Open();
        QCOMPARE(params.RecordCount(), 0);
        disks.Open();
        QCOMPARE(column(params, QStringLiteral("Value")), (QStringList{"red", "big"}));
        detailScrolls = 0;
        disks.Next();
        QCOMPARE(detailScrolls, 1);
        QCOMPARE(column(params, QStringLiteral("Value")), QStringList{"blue"});
        disks.Last();
        QCOMPARE(column(params, QStringLiteral("Value")), QStringList{"odd"});
        // A new detail row gets the link value.
        params.Append();
        QCOMPARE(params.FieldByName(QStringLiteral("DiskID"))->getAsInteger(), 3);
        params.FieldByName(QStringLiteral("Value"))->AsString = QStringLiteral("new");
        params.Post();
        QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM CrossParam WHERE DiskID=3")).toInt(), 2);
        QCOMPARE(params.RecordCount(), 2);
        // A pending detail edit is posted before the detail follows the master.
        params.Edit();
        params.FieldByName(QStringLiteral("Value"))->AsString = QStringLiteral("edited");
        disks.First();
        QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM CrossParam WHERE Value='edited'")).toInt(), 1);
        QCOMPARE(column(params, QStringLiteral("Value")), (QStringList{"red", "big"}));
        // A new master record without a key shows no details.
        disks.Append();
        QCOMPARE(params.RecordCount(), 0);
        disks.Cancel();
        QCOMPARE(params.RecordCount(), 2);
        // Closing the master empties the detail; without a master source it is a plain table.
        disks.Close();
        QCOMPARE(params.RecordCount(), 0);
        disks.Open();
        QCOMPARE(column(params, QStringLiteral("Value")), (QStringList{"red", "big"}));
        params.SetMasterSource(nullptr);
        QCOMPARE(params.RecordCount(), 5);
    }

    // A detail opened before its master is ready reads nothing, and follows the master once the
    // source gets an open dataset.
    void detailWaitsForItsMaster_data()
    {
        QTest::addColumn<bool>("sourceHasDataSet");
        QTest::newRow("source without a dataset") << false;
        QTest::newRow("master closed") << true;
    }
    void detailWaitsForItsMaster()
    {
        QFETCH(bool, sourceHasDataSet);
        Fixture fx(ddl());
        TTable disks(fx.session.get());
        disks.TableName = QStringLiteral("Disks");
        TDataSource dsDisk;
        if (sourceHasDataSet)
            dsDisk.SetDataSet(&disks);
        TTable params(fx.session.get());
        params.TableName = QStringLiteral("CrossParam");
        params.IndexFieldNames = QStringLiteral("DiskID");
        params.MasterFields = QStringLiteral("ID");
        params.SetMasterSource(&dsDisk);
        params.Open();
        QVERIFY(params.Active());
        QCOMPARE(params.RecordCount(), 0);
        QVERIFY(params.IsEmpty());
        disks.Open();
        if (!sourceHasDataSet) {
            QCOMPARE(params.RecordCount(), 0);
            dsDisk.SetDataSet(&disks);
        }
        QCOMPARE(column(params, QStringLiteral("Value")), (QStringList{"red", "big"}));
    }

    void masterPostAndRuntimeChange()
    {
        Fixture fx(ddl());
        MasterDetail md(fx.session.get(), QStringLiteral("DiskCode"), QStringLiteral("Code"));
        TTable &disks = md.disks;
        TTable &params = md.params;
        disks.Open();
        params.Open();
        disks.Last();
        QCOMPARE(params.RecordCount(), 0); // no 'C' rows
        // Posting the master re-reads the detail.
        disks.Edit();
        disks.FieldByName(QStringLiteral("Code"))->AsString = QStringLiteral("X");
        disks.Post();
        QCOMPARE(column(params, QStringLiteral("Value")), QStringList{"odd"});
        // Change the link at run time: another master field and detail field.
        params.IndexFieldNames = QStringLiteral("DiskID");
        params.MasterFields = QStringLiteral("ID");
        QCOMPARE(column(params, QStringLiteral("Value")), QStringList{"odd"});
        disks.First();
        QCOMPARE(column(params, QStringLiteral("Value")), (QStringList{"red", "big"}));
        // Another master dataset at run time, then none.
        TTable other(fx.session.get());
        other.TableName = QStringLiteral("Disks");
        other.Open();
        other.Last();
        TDataSource dsOther;
        dsOther.SetDataSet(&other);
        params.SetMasterSource(&dsOther);
        QCOMPARE(column(params, QStringLiteral("Value")), QStringList{"odd"});
        params.SetMasterSource(nullptr);
        QCOMPARE(params.RecordCount(), 4);
    }

    void severalLinkFields()
    {
        Fixture fx(ddl());
        MasterDetail md(fx.session.get(), QStringLiteral("DiskID;DiskCode"), QStringLiteral("ID;Code"));
        TTable &disks = md.disks;
        TTable &params = md.params;
        disks.Open();
        params.Open();
        QCOMPARE(params.RecordCount(), 2);
        disks.Last(); // ID 3 with code 'C': the detail row has code 'X'
        QCOMPARE(params.RecordCount(), 0);
        params.Append();
        QCOMPARE(params.FieldByName(QStringLiteral("DiskCode"))->getAsString(), QStringLiteral("C"));
        params.Cancel();
    }

    void masterIsAQuery()
    {
        Fixture fx(ddl());
        TQuery list(fx.session.get());
        list.SQL.Add(QStringLiteral("SELECT d.ID, d.Name FROM \"Disks.DB\" d"));
        list.SQL.Add(QStringLiteral("ORDER BY d.Name DESC"));
        TDataSource dsList;
        dsList.SetDataSet(&list);
        TTable disk(fx.session.get());
        disk.TableName = QStringLiteral("Disks");
        disk.IndexFieldNames = QStringLiteral("ID");
        disk.MasterFields = QStringLiteral("ID");
        disk.SetMasterSource(&dsList);
        list.Open();
        disk.Open();
        QCOMPARE(disk.RecordCount(), 1);
        QCOMPARE(disk.FieldByName(QStringLiteral("Name"))->getAsString(), QStringLiteral("Gamma"));
        list.Next();
        QCOMPARE(disk.FieldByName(QStringLiteral("Name"))->getAsString(), QStringLiteral("Beta"));
    }

    void lookupFields()
    {
        Fixture fx(ddl());
        TTable country(fx.session.get());
        country.TableName = QStringLiteral("Country");
        CreatorLinks cl(fx.session.get());
        TTable &company = cl.company;
        TTable &links = cl.links;
        TField *name = cl.name;
        links.AddLookupField(QStringLiteral("CountryID"), ftInteger, 0, QStringLiteral("CompanyID"), &company,
                             QStringLiteral("ID"), QStringLiteral("CountryID"));
        // A chained lookup: its key is itself a lookup field.
        TField *countryName = links.AddLookupField(QStringLiteral("Country"), ftString, 50, QStringLiteral("CountryID"),
                                                   &country, QStringLiteral("ID"), QStringLiteral("Name"));
        links.Open();
        // Closed lookup datasets give null.
        QVERIFY(name->IsNull());
        QVERIFY(countryName->IsNull());
        company.Open();
        country.Open();
        company.Last();
        int lookupScrolls = 0;
        company.AfterScroll = [&](TDataSet &) { ++lookupScrolls; };
        QStringList seen;
        for (links.First(); !links.Eof(); links.Next())
            seen << name->getAsString() + QLatin1Char('/') + countryName->getAsString();
        QCOMPARE(seen, (QStringList{"Gaumont/France", "Titanus/Italy", "Nowhere/", "/"}));
        // Lookups do not move the lookup dataset.
        QCOMPARE(lookupScrolls, 0);
        QCOMPARE(company.RecNo(), 3);
        // A lookup through a filtered table sees only what the filter lets through.
        company.Filter = QStringLiteral("CountryID = 20");
        company.Filtered = true;
        links.First();
        QVERIFY(name->IsNull());
        links.Next();
        QCOMPARE(name->getAsString(), QStringLiteral("Titanus"));
        QCOMPARE(countryName->getAsString(), QStringLiteral("Italy"));
        company.Filtered = false;
        // Setting a lookup field picks the key.
        links.First();
        links.Edit();
        name->AsString = QStringLiteral("Titanus");
        QCOMPARE(links.FieldByName(QStringLiteral("CompanyID"))->getAsInteger(), 2);
        QCOMPARE(countryName->getAsString(), QStringLiteral("Italy"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, name->AsString = QStringLiteral("Unknown"));
        links.Post();
        QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM Cr_Creator WHERE CompanyID=2")).toInt(), 2);
        // The lookup field shows in the model like any other.
        TDataSource ds;
        ds.SetDataSet(&links);
        TDatasetModel model;
        model.setDataSource(&ds);
        QCOMPARE(model.columnCount(), 5);
        QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("Titanus"));
        QCOMPARE(model.data(model.index(2, 4)).toString(), QString());
    }

    // A table that is only a lookup source reads no rows; its values are found by key.
    // A list left to be read on its first use stays unread until something needs it, and then
    // shows what it holds whichever way it was first needed.
    void openOnFirstUse_data()
    {
        QTest::addColumn<QString>("use");
        for (const char *use : {"control linked", "link waits on a source", "rows counted", "search", "lookup shown",
                                "lookup picked", "row added"})
            QTest::newRow(use) << QString::fromLatin1(use);
    }

    void openOnFirstUse()
    {
        QFETCH(QString, use);
        Fixture fx(ddl());
        CreatorLinks cl(fx.session.get());
        TTable &company = cl.company;
        TTable &links = cl.links;
        TField *name = cl.name;
        TDataSource dsCompany;
        dsCompany.SetDataSet(&company);
        links.Open();
        company.SetOpenOnFirstUse(true);
        QVERIFY(!company.Active());

        CountingLink control;
        TDataSource later;
        if (use == QLatin1String("control linked")) {
            control.SetDataSource(&dsCompany);
            QCOMPARE(control.active, 1);
        } else if (use == QLatin1String("link waits on a source")) {
            control.SetDataSource(&later);
            later.SetDataSet(&company);
            QCOMPARE(control.active, 1);
        } else if (use == QLatin1String("rows counted")) {
            QCOMPARE(company.RecordCount(), 3);
        } else if (use == QLatin1String("search")) {
            QVERIFY(company.Locate(QStringLiteral("Name"), QStringLiteral("Titanus")));
            QCOMPARE(company.FieldByName(QStringLiteral("ID"))->getAsInteger(), 2);
        } else if (use == QLatin1String("lookup shown")) {
            QCOMPARE(name->getAsString(), QStringLiteral("Gaumont"));
        } else if (use == QLatin1String("lookup picked")) {
            links.Edit();
            name->AsString = QStringLiteral("Titanus");
            links.Post();
            QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM Cr_Creator WHERE CompanyID=2")).toInt(), 2);
        } else if (use == QLatin1String("row added")) {
            company.Append();
            company.FieldByName(QStringLiteral("ID"))->SetValue(4);
            company.FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("Lux 100%_'x'"));
            company.Post();
            QCOMPARE(fx.value(QStringLiteral("SELECT Name FROM Company WHERE ID=4")).toString(), QStringLiteral("Lux 100%_'x'"));
        }
        QVERIFY(company.Active());
        QVERIFY(!company.OpenOnFirstUse());
        QCOMPARE(company.RecordCount(), use == QLatin1String("row added") ? 4 : 3);
    }

    // Closing ends the waiting; a failed opening is told later; without an open database nothing
    // is read, nothing thrown, and the list waits on.
    void openOnFirstUseEnds()
    {
        Fixture fx(ddl());
        TTable company(fx.session.get());
        company.TableName = QStringLiteral("Company");
        company.SetOpenOnFirstUse(true);
        company.Close();
        QCOMPARE(company.RecordCount(), 0);
        QVERIFY(!company.Active());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, company.First());

        // An opening that fails while rows are counted throws nothing there; the next operation
        // that needs the rows says why they are not there.
        TTable missing(fx.session.get());
        missing.TableName = QStringLiteral("Gone");
        missing.SetOpenOnFirstUse(true);
        QCOMPARE(missing.RecordCount(), 0);
        try {
            missing.First();
            QFAIL("a table that cannot be opened was moved in");
        } catch (const EDatabaseError &e) {
            QVERIFY2(!e.message().contains(QStringLiteral("closed dataset")), qPrintable(e.message()));
        }

        company.SetOpenOnFirstUse(true);
        fx.session->Close();
        QVERIFY(company.IsEmpty());
        QVERIFY(!company.OpenIfWaiting());
        QVERIFY(!company.Active());
        // ... and it is read once the database is open again.
        fx.session->OpenFile(fx.file);
        QCOMPARE(company.RecordCount(), 3);
    }

    void lookupSourceReadsByKey()
    {
        Fixture fx(ddl());
        TTable company(fx.session.get());
        company.TableName = QStringLiteral("Company");
        company.LookupSource = true;
        TTable links(fx.session.get());
        links.TableName = QStringLiteral("Cr_Creator");
        links.AddField(QStringLiteral("FilmID"));
        links.AddField(QStringLiteral("CompanyID"));
        TField *name = links.AddLookupField(QStringLiteral("Company"), ftString, 50, QStringLiteral("CompanyID"), &company,
                                            QStringLiteral("ID"), QStringLiteral("Name"));
        links.Open();
        QVERIFY(name->IsNull()); // closed: null, as for any lookup dataset
        company.Open();
        QVERIFY(company.Active());
        QCOMPARE(company.RecordCount(), 0);
        QStringList seen;
        for (links.First(); !links.Eof(); links.Next())
            seen << name->getAsString();
        QCOMPARE(seen, (QStringList{"Gaumont", "Titanus", "Nowhere", ""}));
        // A change in the table shows at once: nothing is kept from an earlier read.
        fx.session->ExecSQL(QStringLiteral("UPDATE Company SET Name = 'Gaumont SA' WHERE ID = 1"));
        links.First();
        QCOMPARE(name->getAsString(), QStringLiteral("Gaumont SA"));
    }

    void model()
    {
        Fixture fx(ddl());
        TTable disks(fx.session.get());
        disks.TableName = QStringLiteral("Disks");
        disks.AddField(QStringLiteral("ID"))->Visible = false;
        disks.AddField(QStringLiteral("Name"))->DisplayLabel = QStringLiteral("Title");
        disks.AddField(QStringLiteral("Code"));
        TDataSource ds;
        ds.SetDataSet(&disks);
        TDatasetModel model;
        model.setDataSource(&ds);
        QCOMPARE(model.rowCount(), 0);
        disks.Open();
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Title"));
        QCOMPARE(model.data(model.index(2, 0)).toString(), QStringLiteral("Gamma"));
        QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("B"));
        QCOMPARE(model.currentRow(), 0);
        // Editing a cell goes through the dataset.
        QVERIFY(model.setData(model.index(1, 0), QStringLiteral("Bravo")));
        QCOMPARE(disks.State(), dsEdit);
        QCOMPARE(model.currentRow(), 1);
        disks.Post();
        QCOMPARE(fx.value(QStringLiteral("SELECT Name FROM Disks WHERE ID=2")).toString(), QStringLiteral("Bravo"));
        QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("Bravo"));
        // Field order and visibility changes reach the model.
        disks.FieldByName(QStringLiteral("Code"))->Index = 0;
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Code"));
        disks.FieldByName(QStringLiteral("ID"))->Visible = true;
        QCOMPARE(model.columnCount(), 3);
        // Inserting shows the pending row.
        disks.Append();
        QCOMPARE(model.rowCount(), 4);
        disks.Cancel();
        QCOMPARE(model.rowCount(), 3);
        // A read-only field is not editable; a bad value is refused with a message.
        QVERIFY(!(model.flags(model.index(0, model.columnOf(disks.FieldByName(QStringLiteral("ID"))))) & Qt::ItemIsEditable));
        QSignalSpy failed(&model, &TDatasetModel::editFailed);
        QVERIFY(!model.setData(model.index(0, model.columnOf(disks.FieldByName(QStringLiteral("ID")))), 7));
        QCOMPARE(failed.count(), 1);
        disks.Close();
        QCOMPARE(model.rowCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDbLinks)
#include "test_db_links.moc"
