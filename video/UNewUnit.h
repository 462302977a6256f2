#pragma once
// Putting a film on the current cassette: pick a film company, then one of its films; a missing
// company or film is created from the name box. In film-only mode (from the reference lists)
// it only creates companies and films.
#include "kit/editors/PickerForm.h"

namespace reel {

class TNewUnitForm : public kit::TPickerForm {
    Q_OBJECT
public:
    explicit TNewUnitForm(QWidget *owner = nullptr);
    ~TNewUnitForm() override;

    void lstAuthorsClick() override;
    void cmdAddAuthorClick() override;
    void cmdAddTitleClick() override;
    void cmdSelectClick() override;
    // Whether Select put the film on the cassette (false: it was there already).
    bool Added() const { return m_added; }

private:
    bool m_added = false;
    qint64 companyId(const QString &name) const;
    void reopenFilms(const QVariant &locateId = QVariant());
};

} // namespace reel
