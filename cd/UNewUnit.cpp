#include "cd/UNewUnit.h"

#include "cd/DataModule.h"
#include "cd/UMyVar.h"
#include "platform/core/UiService.h"

namespace disc {

TNewUnitForm::TNewUnitForm(QWidget *owner) : QDialog(owner) {}

TNewUnitForm::~TNewUnitForm() = default;

void TNewUnitForm::RemoveAlbumsTab() {}

int TNewUnitForm::exec()
{
    platform::ui().info(parentWidget(), G().CDDM->Msg(QStringLiteral("BNotYet")));
    return Rejected;
}

} // namespace disc
