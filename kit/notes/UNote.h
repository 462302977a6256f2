#pragma once
// The note window: a record's free-text note as rich text, with its format bar and ruler.
//
// Caller's protocol: create the form (owner: the calling window), give it the caller's font when
// the catalogue does so, make sure the record has a note row, bind Editor (SetDataSource, or
// SetBinding), exec(), delete. Closing by cmdExit or by the window's close box posts the bound
// record when it is being edited.
#include "kit/controls/EditorDialog.h"
#include "kit/notes/NoteEditor.h"
#include "kit/notes/NoteRuler.h"

#include <QDialog>

class QActionGroup;
class QFontComboBox;
class QMenu;
class QPushButton;
class QSpinBox;
class QToolBar;
class QToolButton;

namespace kit {

class TLanguage;
class TMX_FormCaption;

// "Automatic" for the default colour and the system window and window-text colours, otherwise
// the colour's name without "cl" ("Black", "Maroon", ...); "" for any other colour.
QString ColorDisplayName(const QColor &color, bool automatic = false);
// The 16 standard colours in menu order.
const QList<QPair<QString, QColor>> &StandardNoteColors();

class TNoteForm : public TEditorDialog {
    Q_OBJECT
public:
    // languageFile: empty = the user's.
    explicit TNoteForm(QWidget *owner = nullptr, const QString &languageFile = QString());
    ~TNoteForm() override;

    TDBRichEdit *Editor;
    QToolBar *FormatBar;
    QFontComboBox *FontName;
    QSpinBox *FontSize;
    QToolButton *BoldBtn, *ItalicBtn, *UnderlineBtn;
    QToolButton *ColorBtn, *BackgroundBtn;
    QToolButton *LeftBtn, *CenterBtn, *RightBtn;
    QToolButton *BulletsBtn, *SuperscriptBtn, *SubscriptBtn;
    QMenu *ColorMenu, *BackgroundMenu;
    TNoteRuler *Ruler;
    QPushButton *cmdExit;
    TMX_FormCaption *FormCaption1;
    TLanguage *Language1;

    // The user font of the settings for the form (the video and audio-CD catalogues do this;
    // the others give the form their own window's font).
    void UseUserFont();

    // Writes the edited note and posts the bound record when it is being edited. Returns false
    // (after showing the error) when the post failed.
    bool SaveNote();
    // The toolbar and ruler from the text at the caret.
    void SelectionChange();
    // The indents of the caret's paragraph, in points.
    TParaIndents CurrentIndents() const;
    void SetCurrentIndents(const TParaIndents &in);

    // What the toolbar actions do (also reachable without clicking).
    void ApplyColor(const QColor &color, bool background); // invalid colour: automatic
    void SetAlignment(int tag);                             // 0 left, 1 right, 2 centre

public slots:
    void cmdExitClick();

protected:
    // Escape and the close box close like cmdExit: the edited note is kept.
    bool finishEditing() override;
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void buildFormatBar();
    void buildEditorArea();
    void connectFormatBar();
    void connectParagraphButtons();
    void connectEditor();
    void buildColorMenu(QMenu *menu, bool background);
    void mergeFormat(const QTextCharFormat &f);
    void clearColor(bool background);
    void positionMarkers();
    int formatLeftOnRuler() const;
    int formatRightOnRuler() const;
    void markerPressed(TIndentMarker *m, int x);
    void markerMoved(TIndentMarker *m, int x);
    void markerReleased(TIndentMarker *m, int x);
    void showGuide(int rulerX);
    template <class F> void guarded(F &&f);

    bool m_updating = false;
    bool m_dragging = false;
    int m_dragHalf = 0;
    QWidget *m_guide = nullptr;
    bool m_closingSaved = false;
};

} // namespace kit
