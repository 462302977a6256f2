/*
 * Sets up a books catalogue for tests: the CatalogueFolder base gets the alias and settings file
 * name, seed() fills the tables with rows that the filter, cascade and window tests count on, and
 * the destructor tears down any window or data module a test left running. In the tests shown,
 * seed() and any extra exec() calls run before RunForm opens the data module on the catalogue.
 */
#pragma once
// A books catalogue built from the shipped schema in a temporary folder, with a small set of
// books: Cyrillic and Latin names, an apostrophe, a genre tree of three levels, a hidden state.
#include "books/DataModule.h"
#include "books/Globals.h"
#include "tests/fixtures/CatalogueFolder.h"

#include <QMenu>
#include <QtTest>

namespace bookstest {

using namespace platform::db;

// The alias the base class is given and the tests open, delete or pass to TSession::OpenAlias.
inline const QString kAlias = QStringLiteral("BooksDB");

struct Catalogue : cataloguetest::CatalogueFolder {
    // Hands the alias and the settings file name to the catalogue folder base.
    Catalogue() : CatalogueFolder(kAlias, QStringLiteral("bookdb.ini")) {}
    // Destroys any books window and data module first, so a test that ends early still leaves none
    // behind for the next one.
    ~Catalogue() { leaf::DestroyForm(); }

    // Same as rows(); tests compare the result, one string per row, with lists such as {"11"}.
    QStringList column(const QString &sql) { return rows(sql); }

    // Facts the tests rest on: book 5 has the state with NotVisible set, so the list never shows
    // it; book 4 has no publisher; book 6 reaches author 3 only through its work, unit 3; neither
    // state -1 nor a null state has a States row. Cr_Authors rows of Type '1' key on the book ID
    // and those of Type '2' on the work ID.
    void seed()
    {
        exec({
            "insert into Authors(ID, ShortName, FullName) values (1, 'Толстой Л.Н.', 'Толстой Лев Николаевич'),"
            " (2, 'O''Brien F.', 'Flann O''Brien'), (3, 'Asimov I.', 'Isaac Asimov'), (4, 'Лем С.', 'Станислав Лем')",
            "insert into Publisher(ID, Name) values (1, 'Наука'), (2, 'O''Brien Press'), (3, 'Penguin')",
            "insert into Series(ID, SeriesName, Literary) values (1, 'Библиотека приключений', 0), (2, 'Foundation', 1)",
            "insert into Trans(ID, Name) values (1, 'Райт Р.')",
            "insert into States(ID, Name, LineColor, NotVisible) values (1, 'Дома', 16777215, 0),"
            " (2, 'Иванов', 65280, 0), (3, 'Hidden', 255, 1), (4, 'Петров', null, null)",
            "insert into Genre(ID, Name, ParentID) values (1, 'Fiction', 0), (2, 'Science fiction', 1),"
            " (3, 'Space opera', 2), (4, 'History', 0)",
            "insert into Books(ID, Title, MainAuthor, PublisherID, SerieID, StateID, Rating, DateReturn) values"
            " (1, 'Война и мир', 'Толстой Л.Н.', 1, 1, null, 5, null),"
            " (2, 'At Swim-Two-Birds', 'O''Brien F.', 2, null, 2, 3, '2020-01-01'),"
            " (3, 'Foundation', 'Asimov I.', 3, null, -1, 4, null),"
            " (4, 'Солярис', 'Лем С.', null, null, 4, 0, null),"
            " (5, 'Secret book', 'Asimov I.', 3, null, 3, 1, null),"
            " (6, 'Anthology', 'Толстой Л.Н.', 1, null, -1, null, null)",
            "insert into Cr_Authors(ID, AuthorID, Type, Main) values (1, 1, '1', 1), (2, 2, '1', 1), (3, 3, '1', 1),"
            " (4, 4, '1', 1), (5, 3, '1', 1), (6, 1, '1', 1),"
            " (1, 1, '2', 1), (2, 3, '2', 1), (3, 1, '2', 1), (3, 3, '2', 1)",
            "insert into Cont_Unit(ID, Name, OriginName, LiterarySerie) values (1, 'Война и мир', null, null),"
            " (2, 'Foundation', 'Foundation', 2), (3, 'Рассказ', 'Story', null)",
            "insert into Cr_Content(BookID, UnitID, Pos_Start) values (1, 1, 1), (3, 2, 1), (6, 3, 5)",
            "insert into Cr_Trans(UnitID, TransID) values (2, 1)",
            "insert into Cr_Genre(BookID, GenreID) values (1, 4), (2, 1), (3, 3), (4, 2), (6, 1), (6, 4)",
            "insert into Places(Place, \"Position\", BookID) values ('Shelf A', '3', 4), ('Box', null, 1)",
            "insert into Parameters(ID, Name) values (1, 'Format')",
            "insert into ParamsValue(TypeID, ParamValue) values (1, 'A5'), (1, 'A4')",
            "insert into CrossParam(ParamValue, BookID, TypeID) values ('A5', 3, 1), ('A4', 1, 1)",
        });
    }
};

} // namespace bookstest
