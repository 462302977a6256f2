#pragma once
// The lookup combo box: a key field shown and chosen through a list dataset.
#include "platform/widgets/FieldDataLink.h"

#include <QComboBox>
#include <QLineEdit>

#include <functional>
#include <memory>

namespace platform::widgets {

// Lookup combo box: the field (DataField) holds a key of the list dataset (ListSource); the box
// shows and offers the list's ListField, in the list's order. Typed text that is not in the
// list goes to OnNotInList; a handler that sets recheck makes the box look the text up again
// (after it added a row), otherwise the typed text is dropped and the box shows the field again.
class TDBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDBLookupComboBox(QWidget *parent = nullptr);
    ~TDBLookupComboBox() override;
    PLATFORM_DATA_FIELD_API
    platform::db::TDataSource *ListSource() const;
    void SetListSource(platform::db::TDataSource *source);
    QString KeyField = QStringLiteral("ID");
    QString ListField = QStringLiteral("Name");
    void SetListFields(const QString &keyField, const QString &listField);

    // The key shown (null when none) and choosing a key by program (writes the field).
    QVariant KeyValue() const;
    void SetKeyValue(const QVariant &key);
    // Takes the typed text as the user's Enter or leaving the box does: a list entry (without
    // case) is chosen; any other text goes through OnNotInList. True when a key was chosen.
    bool commitText();
    // Drops typed text: the box shows the field's value again.
    void revert();
    void refresh();
    void refreshList();

    using NotInListHandler = std::function<void(TDBLookupComboBox &, const QString &text, bool &recheck)>;
    NotInListHandler OnNotInList;
    std::function<void(TDBLookupComboBox &)> OnChange; // a key was chosen by the user
    std::function<void(TDBLookupComboBox &)> OnExit;

    // The usual handler: an empty (blank) text is refused; when ask() says so the question
    // question(text) is put with Yes and No through the UI service and anything but Yes drops
    // the text; otherwise a row is appended to the list dataset with ListField := the text as
    // typed, posted, and the box looks it up again.
    static NotInListHandler addToList(std::function<bool()> ask, std::function<QString(const QString &)> question);

protected:
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    int findKey(const QVariant &key) const;
    void choose(int index, bool byUser);
    std::unique_ptr<TFieldDataLink> m_link;
    std::unique_ptr<TFieldDataLink> m_listLink;
    bool m_showing = false;
    bool m_committing = false; // a typed text is being taken (its question may be on screen)
};

} // namespace platform::widgets
