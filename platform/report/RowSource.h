#pragma once
// What a report's data band walks: the row-source interface and rows held in memory.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace platform::report {

// What a data band walks: rows in the order and filter the program has set.
class TRowSource {
public:
    virtual ~TRowSource() = default;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Eof() const = 0;
    // The current row's value of a field (name matched without case); invalid when there is
    // no such field.
    virtual QVariant Value(const QString &field) const = 0;
    virtual bool HasField(const QString &field) const = 0;
};

// Rows held in memory.
class TListRowSource : public TRowSource {
public:
    TListRowSource() = default;
    TListRowSource(const QStringList &fields, const QList<QVariantList> &rows) : m_fields(fields), m_rows(rows) {}
    void SetRows(const QStringList &fields, const QList<QVariantList> &rows)
    {
        m_fields = fields;
        m_rows = rows;
        m_pos = 0;
    }
    void First() override { m_pos = 0; }
    void Next() override
    {
        if (m_pos < m_rows.size())
            ++m_pos;
    }
    bool Eof() const override { return m_pos >= m_rows.size(); }
    QVariant Value(const QString &field) const override
    {
        const int c = column(field);
        if (c < 0 || Eof())
            return {};
        return m_rows.at(m_pos).value(c);
    }
    bool HasField(const QString &field) const override { return column(field) >= 0; }

private:
    int column(const QString &field) const
    {
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    QStringList m_fields;
    QList<QVariantList> m_rows;
    qsizetype m_pos = 0;
};

} // namespace platform::report
