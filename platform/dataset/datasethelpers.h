#pragma once

class ClientDataSet;

// Every field whose kind is exactly Float gets the display format "#,###,##0.00"; integer,
// currency, text and date fields keep theirs. Called after every load of a server list.
void SayiFormatla(ClientDataSet *ds);

// The dataset is open and has at least one row.
bool DoluMu(const ClientDataSet *ds);

// DoluMu() and some row has 1 in "SEC". Moves the cursor: scans from the first row and stops on
// the first selected row, or after the last one.
bool SeciliVarMi(ClientDataSet *ds);
