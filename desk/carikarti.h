#pragma once

#include <QGroupBox>
#include <QString>

class ClientDataSet;
class QLabel;

// The customer card of the desk: the group box "Cari Bilgileri" with one caption and one value
// label per line, thin separator lines between the parts. Shows one row of the customer list.
class CariKarti : public QGroupBox
{
    Q_OBJECT
public:
    explicit CariKarti(QWidget *parent = nullptr);

    // Fills every value from `row` of `ds` and shows the box; a row outside the dataset hides it.
    void goster(const ClientDataSet *ds, int row);

    // The value label shown beside `caption` ("CariKod:", "Bakiye:", ...); nullptr when unknown.
    QLabel *deger(const QString &caption) const;

    // Text of one field: null or missing gives empty text; floats without a display format.
    static QString alanMetni(const ClientDataSet *ds, int row, const QString &field);
    // "Bakiye:" value: the balance with "#,###,##0.00", a blank, the status text. A null balance
    // shows the status alone.
    static QString bakiyeMetni(const ClientDataSet *ds, int row);

private:
    QLabel *satir(const QString &name, const QString &caption);
    void ayrac(const QString &name);

    QList<std::pair<QString, QLabel *>> m_degerler;
    int m_satir = 0;   // next free row of the layout
};
