#include "cd/USpr.h"

#include "cd/DataModule.h"
#include "cd/UMyVar.h"
#include "platform/core/UiService.h"

namespace disc {

TSprFormCD::TSprFormCD(QWidget *owner) : QDialog(owner) {}

TSprFormCD::~TSprFormCD() = default;

void ShowSprModeless() { platform::ui().info(nullptr, G().CDDM->Msg(QStringLiteral("BNotYet"))); }

void ShowSprModal() { platform::ui().info(nullptr, G().CDDM->Msg(QStringLiteral("BNotYet"))); }

void FreeSpr() { G().SprFormCreated = false; }

} // namespace disc
