#pragma once
// Everything of the dataset layer in one include.
#include "platform/db/Aliases.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/FieldTypes.h"
#include "platform/db/Filter.h"
#include "platform/db/Session.h"
