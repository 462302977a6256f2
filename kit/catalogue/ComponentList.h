#pragma once
// The components of a catalogue's data module in component order, as they count in its opening
// progress, with the helpers that create them on the module's session.
#include "platform/db/Db.h"

#include <QList>
#include <QObject>
#include <QString>

class QProgressBar;

namespace kit {

// Adds a field to a dataset with its grid visibility, width (0: the default) and label (empty:
// the field name).
platform::db::TField *AddDisplayField(platform::db::TDataSet *ds, const QString &name, platform::db::TFieldType type,
                                      int size = 0, bool visible = true, int width = 0,
                                      const QString &label = QString());

class TComponentList {
public:
    // owner: the data module (parent of every component); session: the datasets' session.
    TComponentList(QObject *owner, platform::db::TSession *session) : m_owner(owner), m_session(session) {}

    platform::db::TTable *table(const QString &name, const QString &tableName);
    platform::db::TQuery *query(const QString &name);
    platform::db::TDataSource *source(const QString &name, platform::db::TDataSet *ds);
    platform::db::TField *field(platform::db::TDataSet *ds, const QString &name, platform::db::TFieldType type,
                                int size = 0, bool visible = true, int width = 0, const QString &label = QString());
    platform::db::TField *lookup(platform::db::TDataSet *ds, const QString &name, platform::db::TFieldType type, int size,
                                 const QString &key, platform::db::TDataSet *from, const QString &fromKey,
                                 const QString &result);
    void add(QObject *component) { m_items << component; }
    void SetSession(platform::db::TSession *session) { m_session = session; }

    const QList<QObject *> &items() const { return m_items; }
    // The window that shows this dataset opens it, in its own order and filter: so that the
    // list statement runs once, OpenDataSources leaves it closed.
    void OpenLater(platform::db::TDataSet *ds) { m_later << ds; }
    // A list no window shows as the catalogue opens (people or bands with their pictures and
    // notes): OpenDataSources leaves it to be read when something first needs it.
    void OpenOnFirstUse(platform::db::TDataSet *ds) { m_onFirstUse << ds; }
    // Opens the dataset of every data source in component order, moving the progress bar.
    void OpenDataSources(QProgressBar *progress) const;
    // Deletes the datasets, last first (before the session they use).
    void DeleteDataSets();

private:
    QObject *m_owner;
    platform::db::TSession *m_session;
    QList<QObject *> m_items;
    QList<platform::db::TDataSet *> m_later;
    QList<platform::db::TDataSet *> m_onFirstUse;
};

} // namespace kit
