#include "cd/UScan.h"

#include "cd/DataModule.h"
#include "cd/UMyVar.h"
#include "platform/core/UiService.h"

namespace disc {

TfrmScan::TfrmScan(QWidget *owner) : QDialog(owner) {}

TfrmScan::~TfrmScan() = default;

int TfrmScan::exec()
{
    platform::ui().info(parentWidget(), G().CDDM->Msg(QStringLiteral("BNotYet")));
    return Rejected;
}

} // namespace disc
