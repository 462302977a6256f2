#pragma once
// Data-aware editors: each shows one field of its data source's current record and writes what
// the user enters into that field, putting the dataset into edit state first.
#include "platform/widgets/CheckList.h"
#include "platform/widgets/DBCheckBox.h"
#include "platform/widgets/DBDateEdit.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBLookupComboBox.h"
#include "platform/widgets/DBMemo.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/DBNumberEdit.h"
#include "platform/widgets/DBRichView.h"
#include "platform/widgets/DBSpinEdit.h"
#include "platform/widgets/DBText.h"
#include "platform/widgets/FieldDataLink.h"
