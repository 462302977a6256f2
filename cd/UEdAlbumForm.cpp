#include "cd/UEdAlbumForm.h"

#include "cd/DataModule.h"
#include "cd/UMyVar.h"
#include "platform/core/UiService.h"

namespace disc {

TEdAlbumForm::TEdAlbumForm(QWidget *owner) : QDialog(owner) {}

TEdAlbumForm::~TEdAlbumForm() = default;

int TEdAlbumForm::exec()
{
    platform::ui().info(parentWidget(), G().CDDM->Msg(QStringLiteral("BNotYet")));
    return Rejected;
}

} // namespace disc
