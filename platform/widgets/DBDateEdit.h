#pragma once
// The data-aware date edit, which may stay empty.
#include "platform/widgets/FieldDataLink.h"

#include <QDate>
#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <memory>

class QToolButton;

namespace platform::widgets {

// Date edit that may stay empty (null). Years always have four digits; a text that is no date
// is refused with a message and the field's value comes back.
class TDBDateEdit : public QWidget {
    Q_OBJECT
public:
    explicit TDBDateEdit(QWidget *parent = nullptr);
    ~TDBDateEdit() override;
    PLATFORM_DATA_FIELD_API
    void refresh();

    // "dd.MM.yyyy" and the like; a two-digit year in the format is widened to four.
    QString DateFormat() const { return m_format; }
    void SetDateFormat(const QString &format);
    QDate Date() const; // null when empty
    void SetDate(const QDate &date); // writes the field (null date: empty)
    QString Text() const;
    void SetText(const QString &text); // as typed, not yet written
    bool commit(); // writes the typed text; false when it is no date (the field's value returns)
    QLineEdit *lineEdit() const { return m_edit; }
    std::function<void(TDBDateEdit &)> OnChange;

    // Parses a text in a format; empty or blank text gives a null date and ok = true.
    static QDate parse(const QString &text, const QString &format, bool *ok);
    static QString fourDigitYears(QString format);

private:
    void showCalendar();
    std::unique_ptr<TFieldDataLink> m_link;
    QLineEdit *m_edit;
    QToolButton *m_button;
    QString m_format;
};

} // namespace platform::widgets
