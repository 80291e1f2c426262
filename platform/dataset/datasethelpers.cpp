/*
 * Small helpers over a ClientDataSet: a two-decimal display format for Float fields, a non-empty
 * test, and a scan for a selected row.
 */
#include "platform/dataset/datasethelpers.h"

#include "platform/dataset/clientdataset.h"

void SayiFormatla(ClientDataSet *ds)
{
    if (!ds)
        return;
    for (int f = 0; f < ds->fieldCount(); ++f)
        if (ds->field(f).type == FieldType::Float)
            ds->setDisplayFormat(f, QStringLiteral("#,###,##0.00"));
}

bool DoluMu(const ClientDataSet *ds)
{
    return ds && ds->isActive() && ds->rowCount() > 0;
}

bool SeciliVarMi(ClientDataSet *ds)
{
    if (!DoluMu(ds))
        return false;
    const int sec = ds->fieldIndex(QStringLiteral("SEC"));
    if (sec < 0)
        return false;
    for (ds->first(); !ds->eof(); ds->next()) {
        // Null cells are skipped, and only a value equal to 1.0 counts as selected.
        if (!ds->isNull(ds->recNo(), sec) && ds->doubleValue(ds->recNo(), sec) == 1.0)
            return true;
    }
    return false;
}
