#pragma once

#include <QGroupBox>
#include <QList>

class QButtonGroup;
class QVBoxLayout;

// A captioned group of radio buttons whose items each carry the server's integer identifier.
// ItemIndex() is -1 while nothing is selected.
class SecenekGrubu : public QGroupBox
{
    Q_OBJECT
public:
    explicit SecenekGrubu(const QString &baslik, QWidget *parent = nullptr);

    void Temizle();
    void Ekle(const QString &metin, int kimlik);
    int Sayi() const;
    QString Metin(int i) const;
    int Kimlik(int i) const;

    int ItemIndex() const;
    void SetItemIndex(int i);   // -1 clears the selection

Q_SIGNALS:
    // The user clicked an item.
    void Tiklandi(int i);

private:
    QButtonGroup *m_grup;
    QVBoxLayout *m_duzen;
    QList<int> m_kimlikler;
};
