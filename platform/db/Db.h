#pragma once
// Everything of the dataset layer in one include.
//
// A catalogue's data module in short:
//
//   session = new TSession(this);                 // one per catalogue
//   session->OpenAlias("VideoDB");                // aliasDatabaseFile(): <alias folder>/catalog.db
//   tblStates = new TTable(session, this);        // parent: the data module (language paths)
//   tblStates->setObjectName("tblStates");        // before AddField: fields are "tblStatesState"...
//   tblStates->TableName = "States.db";           // without case, ".db" optional
//   tblStates->IndexName = "SName";               // or IndexFieldNames = "State"
//   tblStates->AddField("ID")->Visible = false;   // persistent fields in component order
//   tblStates->AddField("State", ftString, 30)->DisplayLabel = "...";
//   tblStates->AfterPost = [this](TDataSet &) { tblStates->FlushBuffers(); };
//   dsStates = new TDataSource(this);
//   dsStates->SetDataSet(tblStates);
//   tblStates->Open();
//
// Reading: FieldByName("State")->AsString(); writing: Edit(); f->AsString = "x"; Post().
// Errors are EDatabaseError (readable message()); a Before* handler stops its operation
// silently with Abort(). Multi-statement changes: TTransaction tr(*session); ...; tr.Commit().
// Filters from code: SetFilterExpr(TFilterExpr::equals("Type", typed)) (user text is a value,
// never filter text). A grid: TDatasetModel on a TDataSource.
#include "platform/db/Aliases.h"
#include "platform/db/Collation.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/FieldTypes.h"
#include "platform/db/Filter.h"
#include "platform/db/PreparedSelect.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
