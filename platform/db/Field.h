#pragma once
// One field of a dataset and the accessors that read and write its value.
#include "platform/db/DataSetTypes.h"
#include "platform/db/FieldTypes.h"
#include "platform/db/Prop.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTime>
#include <QVariant>

namespace platform::db {

class TDataSet;
class TField;

// Reads and writes one value of a field, e.g. `f->AsString = "x"; QString s = f->AsString();`.
template <class T, T (TField::*Get)() const, void (TField::*Set)(const T &)>
class TFieldAccessor {
public:
    explicit TFieldAccessor(TField *f) : m_f(f) {}
    TFieldAccessor(const TFieldAccessor &) = delete;
    T operator()() const { return (m_f->*Get)(); }
    operator T() const { return (m_f->*Get)(); }
    TFieldAccessor &operator=(const T &v)
    {
        (m_f->*Set)(v);
        return *this;
    }
    TFieldAccessor &operator=(const TFieldAccessor &o) { return *this = o(); }

private:
    TField *m_f;
};

// One field of a dataset: a column of the result, or a lookup or calculated field.
// It is a child object of its dataset; its objectName (default: dataset name + field name, as
// "tblCassetteName") lets the language component set DisplayLabel.
class TField : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString DisplayLabel READ getDisplayLabel WRITE setDisplayLabel)
    Q_PROPERTY(int DisplayWidth READ getDisplayWidth WRITE setDisplayWidth)
    Q_PROPERTY(bool Visible READ getVisible WRITE setVisible)
    Q_PROPERTY(QString DisplayFormat READ getDisplayFormat WRITE setDisplayFormat)
    Q_PROPERTY(QString FieldName READ getFieldName)

public:
    TField(TDataSet *dataSet, const QString &fieldName, TFieldType type, int size, TFieldKind kind);
    ~TField() override;

    TDataSet *DataSet() const { return m_dataSet; }
    QString FieldName() const { return m_fieldName; }
    TFieldType DataType() const { return m_type; }
    int Size() const { return m_size; }
    TFieldKind FieldKind() const { return m_kind; }
    bool Calculated() const { return m_kind == fkCalculated; }
    bool Lookup() const { return m_kind == fkLookup; }
    // Position among the dataset's fields; assigning moves the field.
    TProp<int> Index;

    // Published properties.
    TProp<QString> DisplayLabel; // empty: FieldName is shown (see DisplayName())
    TProp<int> DisplayWidth;     // characters; 0: from Size (at most 30) or the type
    TProp<bool> Visible;
    TProp<QString> DisplayFormat; // dates/times: Qt date format words ("dd.MM.yyyy", "hh:mm:ss",
                                  // the old "hh:nn:ss" is understood); numbers: "0.00", "#,##0"
    bool ReadOnly = false;        // autoincrement fields start read-only
    bool Required = false;
    int Tag = 0;
    Qt::Alignment Alignment = Qt::AlignLeft;
    QString DefaultExpression; // applied on insert: 'text', a number, True/False
    // A condition in filter syntax that a non-null value must meet when the record is posted
    // (e.g. "Sides='1' or Sides='2'"); ConstraintErrorMessage is the error shown otherwise.
    QString CustomConstraint;
    QString ConstraintErrorMessage;
    QString EditMask;

    // Lookup fields: KeyFields of this dataset matched with LookupKeyFields of LookupDataSet
    // give LookupResultField. A closed lookup dataset gives null; the lookup dataset does not move.
    TDataSet *LookupDataSet = nullptr;
    QString KeyFields;
    QString LookupKeyFields;
    QString LookupResultField;

    // Events.
    std::function<void(TField &)> OnChange;
    std::function<void(TField &)> OnValidate; // before a value is stored (throw to refuse)

    QString DisplayName() const { return DisplayLabel().isEmpty() ? m_fieldName : DisplayLabel(); }
    int displayWidthChars() const;

    // Values.
    bool IsNull() const;
    void Clear();
    QVariant Value() const { return getAsVariant(); }
    void SetValue(const QVariant &v) { setAsVariant(v); }
    QVariant OldValue() const; // the value before the current edit (the stored one)
    // The value as the grid shows it (DisplayFormat applied) / as it is edited.
    QString DisplayText() const;
    QString Text() const;
    void SetText(const QString &text);

    QString getAsString() const;
    void setAsString(const QString &v);
    int getAsInteger() const;
    void setAsInteger(const int &v);
    qint64 getAsLargeInt() const;
    void setAsLargeInt(const qint64 &v);
    double getAsFloat() const;
    void setAsFloat(const double &v);
    bool getAsBoolean() const;
    void setAsBoolean(const bool &v);
    QDateTime getAsDateTime() const;
    void setAsDateTime(const QDateTime &v);
    QDate getAsDate() const;
    void setAsDate(const QDate &v);
    QTime getAsTime() const;
    void setAsTime(const QTime &v);
    QVariant getAsVariant() const;
    void setAsVariant(const QVariant &v);
    QByteArray getAsBytes() const;
    void setAsBytes(const QByteArray &v);

    TFieldAccessor<QString, &TField::getAsString, &TField::setAsString> AsString{this};
    TFieldAccessor<int, &TField::getAsInteger, &TField::setAsInteger> AsInteger{this};
    TFieldAccessor<qint64, &TField::getAsLargeInt, &TField::setAsLargeInt> AsLargeInt{this};
    TFieldAccessor<double, &TField::getAsFloat, &TField::setAsFloat> AsFloat{this};
    TFieldAccessor<bool, &TField::getAsBoolean, &TField::setAsBoolean> AsBoolean{this};
    TFieldAccessor<QDateTime, &TField::getAsDateTime, &TField::setAsDateTime> AsDateTime{this};
    TFieldAccessor<QDate, &TField::getAsDate, &TField::setAsDate> AsDate{this};
    TFieldAccessor<QTime, &TField::getAsTime, &TField::setAsTime> AsTime{this};
    TFieldAccessor<QVariant, &TField::getAsVariant, &TField::setAsVariant> AsVariant{this};
    TFieldAccessor<QByteArray, &TField::getAsBytes, &TField::setAsBytes> AsBytes{this};

    // Converts any value to this field's stored form (cut strings, 0/1, date texts, null for
    // empty text); throws EDatabaseError when it cannot be converted.
    QVariant toStored(const QVariant &v) const;
    // A stored value as a typed value (QDate for dates, bool for Booleans, ...).
    QVariant fromStored(const QVariant &stored) const;
    // Formats a typed/stored value as DisplayText() does.
    QString formatDisplay(const QVariant &stored) const;
    // The same for a value fromStored() gave already.
    QString formatValue(const QVariant &value) const;

    // Q_PROPERTY accessors.
    QString getDisplayLabel() const { return DisplayLabel(); }
    void setDisplayLabel(const QString &s) { DisplayLabel = s; }
    int getDisplayWidth() const { return DisplayWidth(); }
    void setDisplayWidth(int w) { DisplayWidth = w; }
    bool getVisible() const { return Visible(); }
    void setVisible(bool v) { Visible = v; }
    QString getDisplayFormat() const { return DisplayFormat(); }
    void setDisplayFormat(const QString &s) { DisplayFormat = s; }
    QString getFieldName() const { return m_fieldName; }

private:
    friend class TDataSet;
    TDataSet *m_dataSet;
    QString m_fieldName;
    TFieldType m_type;
    int m_size;
    TFieldKind m_kind;
    int m_col = -1;      // column of the stored row (data fields)
    int m_calcSlot = -1; // slot of calculated fields
    bool m_declared = false;
};

} // namespace platform::db
