#pragma once
// The data-aware rich-text editor of the note window and what it binds to.
#include <QTextEdit>
#include <QUrl>

#include <functional>
#include <memory>

namespace platform::db {
class TDataSource;
}

namespace kit {

// A memo field as the note editor sees it. The adapter over a data source is
// TFieldMemoBinding; tests and other stores implement it directly.
class TMemoBinding {
public:
    virtual ~TMemoBinding() = default;
    // The stored note (RTF or plain text); empty when there is no record.
    virtual QString Text() const = 0;
    virtual bool CanModify() const = 0;
    // Stores a new note, putting the record into edit mode first.
    virtual void SetText(const QString &text) = 0;
    // The record is being edited or inserted.
    virtual bool Editing() const = 0;
    // Writes the edited record (throws the store's error on failure).
    virtual void Post() = 0;
    // Set by the editor: called when the stored note changed from outside (another record,
    // a reload), so the editor shows it.
    std::function<void()> OnChanged;
};

// A memo field of the current record of a data source.
class TFieldMemoBinding : public TMemoBinding {
public:
    TFieldMemoBinding(platform::db::TDataSource *source, const QString &fieldName);
    ~TFieldMemoBinding() override;
    QString Text() const override;
    bool CanModify() const override;
    void SetText(const QString &text) override;
    bool Editing() const override;
    void Post() override;

private:
    class Link;
    std::unique_ptr<Link> m_link;
    QString m_field;
    bool m_writing = false;
};

// The rich-text editor bound to a memo field. The note is read when the binding is set and
// whenever the record changes; every edit is written back into the field at once (as RTF), so
// that nothing typed depends on who posts the record.
class TDBRichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit TDBRichEdit(QWidget *parent = nullptr);
    ~TDBRichEdit() override;

    // The memo field's name used by SetDataSource ("Info" by default).
    QString DataField = QStringLiteral("Info");
    // A viewer only (the note pages of the main windows); set before binding.
    bool ReadOnly = false;
    // Binds to the data source's current record, field DataField.
    void SetDataSource(platform::db::TDataSource *source);
    // Binds to any memo (not owned; nullptr unbinds).
    void SetBinding(TMemoBinding *binding);
    TMemoBinding *Binding() const { return m_binding; }

    // Re-reads the note from the binding.
    void LoadFromBinding();
    // Writes the document into the binding now when it was edited since the last load.
    void UpdateBinding();
    // The document holds an edit that is not in the binding yet.
    bool Edited() const { return m_edited; }

    // Opens web addresses; replaceable for tests. Only http, https, ftp and mailto reach it.
    static std::function<bool(const QUrl &)> OpenUrl;
    // The web address at a document position (an anchor, or an address written in the text);
    // empty when there is none or its scheme is not one of those four.
    QUrl UrlAt(int position) const;

    // The formatting rectangle: 6 pixels in from the left and right, none at the top.
    static constexpr int kFormatOffset = 6;
    void applyFormatRect();

signals:
    void formatRectChanged();

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void contentsEdited();
    TMemoBinding *m_binding = nullptr;
    std::unique_ptr<TMemoBinding> m_ownBinding;
    bool m_loading = false;
    bool m_edited = false;
};

} // namespace kit
