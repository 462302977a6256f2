#pragma once
// The dataset base of tables and queries: a cursor over rows read from SQLite, with fields,
// editing, filters, events and links.
#include "platform/db/DataSetTypes.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/db/Filter.h"
#include "platform/db/LargeBlocks.h"
#include "platform/db/PagedList.h"
#include "platform/db/Prop.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QTimer;
struct sqlite3;
struct sqlite3_stmt;

namespace platform::db {

class TDataSet;
class TDataSource;
struct TPausedReading;
class TReadAhead;
class TDataLink;
class TSession;
class TField;

// Base of tables and queries: a cursor over rows read from SQLite, with fields, editing,
// filters, events and links.
class TDataSet : public QObject {
    Q_OBJECT
public:
    explicit TDataSet(TSession *session, QObject *parent = nullptr);
    ~TDataSet() override;

    TSession *Session() const { return m_session; }
    void SetSession(TSession *session);

    // Opening.
    void Open();
    void Close();
    bool Active() const { return m_state != dsInactive; }
    void SetActive(bool active) { active ? Open() : Close(); }
    // A dataset that stays closed until something first needs it: a control, detail or lookup
    // linked to it, or a move, search, count or edit on it. A window that does not show it does
    // not read it. Close() ends the waiting.
    void SetOpenOnFirstUse(bool wait)
    {
        m_openOnFirstUse = wait;
        m_firstUseError = nullptr;
    }
    bool OpenOnFirstUse() const { return m_openOnFirstUse; }
    // Opens it now if it waits for its first use; whether it is open afterwards. Nothing is
    // thrown (it is asked while rows are counted or painted): a failed opening leaves the dataset
    // closed, and the next operation that needs it open reports why.
    bool OpenIfWaiting() const;
    TDataSetState State() const { return m_state; }
    // A list shown in a grid reads in two parts: Open reads its first `rows` rows (a screenful)
    // on a connection of the session's pool, and a thread of its own reads the rest meanwhile,
    // the links hearing of the rows as they come. Where only the session's own connection sees
    // what the list reads (a transaction open, a table or function of its own), the rest is read
    // there once the window has painted the first rows, a slice at a time between the window's
    // events (ReadSlice), and a list no window paints reads it in slices from a second after
    // opening, so that its statement does not hold the database. Either way the rest is read
    // whole as soon as anything needs a row not read yet: the count, the last record, a search,
    // a filter, an edit, any write on the database. Close() drops what is left. 0 (the
    // default): Open reads every row.
    void SetFirstRead(int rows) { m_firstRead = rows; }
    // Starts the statement the next Open will run (a list read in parts, without parameters) on
    // a connection of the session's pool and takes its first step on a thread of its own: a
    // list sorted whole before its first row sorts while its window is still being built. Open
    // takes it over while its statement is still the same. Nothing is started while another
    // program holds the file. Unused, it is dropped a second later, before any write through
    // the session, and when the dataset goes.
    void ReadAhead();
    // Whether rows of the last opening are still to be read.
    bool ReadingRows() const { return m_reading != nullptr; }
    // Whether they are read on a thread of their own: the links hear of them as they come, and
    // nobody needs to ask for slices.
    bool ReadingAlone() const;
    // Reads the rows still to be read: the links hear of them as rows added at the end, then
    // readingEnded(true) is emitted. Throws when the database refused the rest (the rows read before
    // stay), also for a refusal met earlier while something needed the rows.
    void ReadRest();
    // Reads on for a short while (a few milliseconds, never the whole of a long list), the links
    // hearing of the rows added; true while rows are left to be read. A refusal is thrown as by
    // ReadRest, once.
    bool ReadSlice();
    // Whether the rest was refused while something else needed the rows (ReadRest tells why).
    bool ReadRefused() const { return m_readError != nullptr; }
    // The visible rows read so far: RecordCount() without reading the rest (for models).
    int RowsRead() const;
    // Re-reads the rows, keeping the current record (or its position when it is gone).
    void Refresh();

    // Navigation. Moving off an edited record posts it.
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    int RecordCount() const;
    int RecNo() const; // 1-based position among the visible records; 0 when empty
    void SetRecNo(int recNo);
    bool IsEmpty() const;

    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark &bm); // throws EDatabaseError when the record is gone
    bool BookmarkValid(const TBookmark &bm) const;

    // Searches among the visible records; fields separated by ";", values one per field.
    bool Locate(const QString &fields, const QVariant &values, TLocateOptions options = 0);
    bool Locate(const QString &fields, const QVariantList &values, TLocateOptions options = 0);
    // The result field(s) of the first matching record without moving (null when none);
    // several result fields give a QVariantList.
    QVariant Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields);
    QVariant Lookup(const QString &keyFields, const QVariantList &keyValues, const QString &resultFields);

    // Editing.
    void Edit();
    void Insert();
    void Append();
    void Post();
    // The record the last Post wrote, whether or not the filter or range shows it afterwards
    // (a posted record the filter hides leaves another record current): a field's value as
    // stored (a key the database handed out included); Null before a post and after Close.
    QVariant PostedValue(const TField *field) const;
    // Writes one field of that record (by its identity, never the current record's).
    void SetPostedValue(TField *field, const QVariant &value);
    void Cancel();
    void Delete();
    bool Modified() const { return m_modified; }
    bool CanModify() const;
    // Posts when editing with changes, cancels an unchanged edit.
    void CheckBrowseMode();
    void UpdateRecord(); // asks the links to put their pending edits into the fields (UpdateData)

    // Fields.
    QList<TField *> Fields() const { return m_fields; }
    int FieldCount() const { return int(m_fields.size()); }
    TField *FindField(const QString &name) const; // without case; nullptr when missing
    TField *FieldByName(const QString &name) const; // throws EDatabaseError when missing
    TField *FieldByNumber(int index) const { return m_fields.value(index); }
    QVariant FieldValue(const QString &name) const { return FieldByName(name)->getAsVariant(); }
    QStringList GetFieldNames() const;

    // Persistent fields, declared in component order before Open. Without declarations the
    // dataset takes every column of the result. Declared data fields must exist in the result.
    // type ftUnknown: taken from the result.
    TField *AddField(const QString &fieldName, TFieldType type = ftUnknown, int size = 0);
    TField *AddLookupField(const QString &fieldName, TFieldType type, int size, const QString &keyFields,
                           TDataSet *lookupDataSet, const QString &lookupKeyFields,
                           const QString &lookupResultField);
    TField *AddCalcField(const QString &fieldName, TFieldType type, int size = 0);
    void ClearFields(); // only while closed

    // Controls.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // Filters: Filter text, a structured expression and OnFilterRecord all apply while Filtered.
    TProp<QString> Filter;
    TProp<bool> Filtered;
    TProp<TFilterOptions> FilterOptions;
    void SetFilterExpr(const TFilterExpr &expr);
    TFilterExpr FilterExpr() const { return m_filterExpr; }
    std::function<bool(TDataSet &)> OnFilterRecord; // re-apply with Refilter() after changing

    // Re-applies the filter conditions, going to the first record.
    void Refilter();

    // Events.
    using TDataSetNotify = std::function<void(TDataSet &)>;
    TDataSetNotify BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotify BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotify BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotify BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotify BeforeRefresh, AfterRefresh;
    TDataSetNotify OnNewRecord, OnCalcFields;

    // Values of any visible record without moving (for models and exports); row is 0-based
    // among the visible records.
    QVariant valueAt(int row, const TField *field);
    // A stored field's value in a visible row as it is kept, undecoded, for writers that copy
    // many rows out: its tag (rowcode), a text's UTF-8, an integer's value. The text stays
    // valid while the rows are not re-read. False for a field not stored or a row not shown.
    struct StoredView {
        char tag = 0;
        QByteArrayView text;
        qint64 integer = 0;
    };
    bool storedViewAt(int row, const TField *field, StoredView &out) const;
    // The visible row of a bookmark, -1 when not visible.
    int rowOf(const TBookmark &bm) const;
    TBookmark bookmarkAt(int row) const;

    // Data sources whose dataset this is.
    QList<TDataSource *> dataSources() const { return m_sources; }

    // For TField.
    QVariant fieldValue(const TField *f) const;
    void setFieldValue(TField *f, const QVariant &value);
    QVariant oldFieldValue(const TField *f) const;

signals:
    // The rows the opening left to be read are read (complete), or the dataset closed before.
    void readingEnded(bool complete);

protected:
    // Subclasses provide the SELECT and its bindings, and the writes.
    virtual QString selectSql() = 0;
    virtual void bindSelect(sqlite3_stmt *stmt);
    virtual void prepareOpen() {}
    // Called after the columns are known, before rows are read.
    virtual void columnsRead() {}
    // Writes: return the row's new identity (rowid) for inserts.
    virtual qint64 writeInsert(const QVariantList &values, const std::vector<bool> &assigned);
    virtual void writeUpdate(qint64 id, const QVariantList &oldValues, const QVariantList &values,
                             const std::vector<bool> &changed);
    virtual void writeDelete(qint64 id, const QVariantList &values);
    virtual bool canModifyData() const { return false; }
    virtual bool rereadAfterPost() const { return false; }
    virtual void initNewRecord() {} // master link values
    virtual void afterRowsRead() {}
    virtual void doClose() {}
    // Finds a lookup field's value in the database instead of among the rows read (a table that
    // is only a lookup source reads no rows). false: look among the rows.
    virtual bool lookupByKey(const QStringList &keyFields, const QVariantList &values, const QString &resultField,
                             QVariant &out) const
    {
        Q_UNUSED(keyFields);
        Q_UNUSED(values);
        Q_UNUSED(resultField);
        Q_UNUSED(out);
        return false;
    }

public:
    // The result's columns as read from SQLite.
    struct Column {
        QString name;       // unique name (duplicates suffixed "_1")
        QString origName;   // SQLite's column name
        QString declType;
        TFieldType type = ftUnknown;
        int size = 0;
        bool primaryKey = false;
        bool autoInc = false;
        bool isRowId = false; // hidden rowid column of a table
    };
    const std::vector<Column> &columns() const { return m_columns; }
    int columnIndex(const QString &name) const; // -1 when missing

    // Row store, shared with subclasses. A row read from the database views bytes in one of
    // the dataset's row blocks; a row written later owns its bytes. Rows are written once where
    // they stay: the lists grow by pages, never by copying.
    struct Row {
        QByteArray data;
        qint64 id = 0;
    };

protected:
    TSession *m_session = nullptr;
    sqlite3 *handle() const;
    void checkActive() const;
    void checkInactive() const;
    // Re-reads rows keeping the current record (subclasses: master or parameter change).
    void reread(bool keepPosition, bool fireScroll);
    void closeQuiet();
    QVariantList currentStoredValues() const;
    void bindValue(sqlite3_stmt *stmt, int index, const QVariant &v) const;
    void sendEvent(TDataSource::Event e, TField *field = nullptr, int distance = 0);
    void fire(const TDataSetNotify &event);
    bool fireBefore(const TDataSetNotify &event); // false when the handler threw EAbort
    // code: the database's result code when it refused, 0 for the layer's own errors.
    [[noreturn]] void dbError(const QString &what, int code = 0) const;
    void execSql(const QString &sql, const QVariantList &params) const;

    std::vector<Column> m_columns;
    PagedList<Row> m_rows;    // every row read, in result order
    std::vector<Block> m_rowBlocks; // bytes of the rows read, many rows a block
    PagedList<int> m_view;    // rows passing the filter, in order
    int m_cur = -1;           // index into m_view; -1: none
    qint64 m_nextSeq = 1;
    bool m_idIsRowId = false;
    // Edit buffer (dsEdit / dsInsert): stored values of every column.
    QVariantList m_editValues;
    QVariantList m_editOld;
    std::vector<bool> m_editChanged;

private:
    friend class TField;
    friend class TDataSource;
    friend class TSession;
    friend class TQuery;
    friend class TDatasetModel;
    friend class RestThread;
    class RowSource;

    // The dataset's name in messages.
    static QString dataSetName(const QObject *o);
    void setState(TDataSetState s);
    void readRows(int firstPart = 0);
    using Reading = TPausedReading;
    // The rest of a reading, for whatever needs every row; a refusal is kept for ReadRest().
    void readRestQuietly() const;
    void finishReading() { readOn(0); }
    // Reads on for sliceNs nanoseconds, to the end when 0; whether rows are left. Throws a refusal.
    bool readOn(qint64 sliceNs);
    // The rows the reading's thread has read by now, waiting up to waitNs for some (until the
    // end when negative); whether rows are left. Throws a refusal.
    bool takeRest(qint64 waitNs);
    // The reading's thread has rows ready.
    void restArrived();
    // Rows of the rest added from `before` on: when none are left the reading ends, its blocks
    // becoming the list's; the links hear of the rows; a refusal is thrown. Whether rows are left.
    bool restTaken(size_t before, std::vector<Block> &blocks, bool more, const QString &refused,
                   int code);
    bool filtering() const;
    void bindFields();
    void buildView();
    bool passesFilter(int rowIndex);
    void moveTo(int viewIndex, bool fireScroll);
    void scrolled(int distance);
    int findRow(const QStringList &fields, const QVariantList &values, TLocateOptions options) const;
    int findRowFrom(const std::vector<TField *> &fs, const QVariantList &targets, TLocateOptions options,
                    size_t from) const;
    QVariant storedAt(int rowIndex, int col) const;
    QVariant rowFieldValue(int rowIndex, const TField *f) const;
    QVariant lookupValue(const TField *f, int rowIndex) const;
    void computeCalc(int rowIndex) const;
    void startEditBuffer(bool inserting);
    void insertRecord(bool append);
    TField *declareField(const QString &fieldName, TFieldType type, int size, TFieldKind kind);
    void applyDefaults();
    void fieldsChanged();
    void layoutChanged();
    void filterChanged();
    void reindexFields(TField *moved);
    bool hasCalcFields() const { return m_calcCount > 0; }
    static QByteArray encodeRow(const QVariantList &values);
    static QVariant decodeColumn(const QByteArray &data, int col);
    static QVariantList decodeRow(const QByteArray &data, int cols);

    TDataSetState m_state = dsInactive;
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    int m_disableCount = 0;
    bool m_pendingLayout = false;
    QList<TField *> m_fields;
    QHash<QString, TField *> m_fieldByName; // lower-case name
    bool m_declaredFields = false;
    mutable bool m_openOnFirstUse = false;
    mutable std::exception_ptr m_firstUseError; // why the opening on first use failed
    int m_firstRead = 0;
    struct AheadGone {
        void operator()(TReadAhead *ahead) const noexcept;
    };
    std::unique_ptr<TReadAhead, AheadGone> m_ahead; // the next opening's statement, started
    std::unique_ptr<Reading> m_reading;        // the statement of a reading paused after its first part
    QTimer *m_restTimer = nullptr;             // reads the rest of a list no window paints
    mutable std::exception_ptr m_readError;    // why the rest of the rows could not be read
    int m_calcCount = 0;
    TFilterExpr m_filterExpr;
    TFilterExpr m_textFilter;
    QList<TDataSource *> m_sources;

    std::vector<QVariant> m_editCalc;
    int m_insertAt = -1; // view index where the new record shows
    qint64 m_postedId = 0;        // identity of the record the last Post wrote
    QVariantList m_postedValues;  // its stored values; empty when none

    // Which row the fields read: the current one, or another while filtering / computing.
    mutable int m_ctxRow = -2; // -2: current record
    mutable int m_calcRow = -1;
    mutable std::vector<QVariant> m_calcValues;
    mutable bool m_inCalc = false;
    mutable bool m_calcFromEdit = false; // OnCalcFields runs on the edit buffer

    // Exact one-field searches (lookup fields, Locate on a key) use a hash of the visible rows,
    // rebuilt when the rows or the filter change.
    int findRowIndexed(const TField *f, const QVariant &target) const;
    bool indexWanted(const TField *f) const;
    quint64 m_generation = 0;
    mutable quint64 m_indexGeneration = ~quint64(0);
    mutable QHash<const TField *, QHash<QString, int>> m_indexes;
    // Fields searched once since the rows last changed: the second search builds the index.
    mutable QSet<const TField *> m_searchedOnce;
};

} // namespace platform::db
