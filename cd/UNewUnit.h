#pragma once
// The song picker: the songs or albums of one band; adds the chosen song, or every song of the
// chosen album, to the disc being edited, or the chosen song to the album being edited. From the
// reference lists it only adds bands, songs and albums.
#include "kit/editors/PickerForm.h"

#include <functional>

namespace disc {

class TNewUnitForm : public kit::TPickerForm {
    Q_OBJECT
public:
    explicit TNewUnitForm(QWidget *owner = nullptr);
    // Puts the song list back under the track list, whatever way the window was left.
    ~TNewUnitForm() override;

    // Set by the album editor: Select puts the song on the current album.
    bool AlbumMode = false;
    // The add-name question about a named disc (the shared question window; replaced by tests).
    std::function<bool()> AskAddName;
    // The album editor's picker offers songs only.
    void RemoveAlbumsTab();
    bool AlbumsTab() const;
    // The song a disc-mode Select put on the disc (the last one of an album); null when none.
    QVariant ChosenSongID() const { return m_chosenSong; }

    void lstAuthorsClick() override;
    void TabControl1Change() override;
    void cmdAddAuthorClick() override;
    void cmdAddTitleClick() override;
    void cmdSelectClick() override;

public slots:
    void done(int r) override;

private:
    void reopenTitles(const QVariant &locateId = QVariant());
    // The disc's name after the pick (empty + AddEmpty: the title; else, after the question,
    // "old/title"); the disc is posted.
    void applyDiscName(const QString &title);
    void selectForAlbum(qint64 song);
    void selectForDisc(qint64 id, const QString &name);
    void reattachSongs();
    bool m_songsDetached = false;
    QVariant m_chosenSong;
};

} // namespace disc
