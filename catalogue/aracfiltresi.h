#pragma once

#include <QList>
#include <QPair>
#include <QWidget>

class Oturum;
class QComboBox;
class QToolButton;

// The vehicle filter beside the search box: a brand and, within it, a model from the catalogue's
// models ("Tüm Modeller": every model of the brand). The choice stays until "Filtreyi Kaldır".
// The list is fetched in the background the first time the brand box is used.
class AracFiltresi : public QWidget
{
    Q_OBJECT
public:
    explicit AracFiltresi(Oturum *oturum, QWidget *parent = nullptr);

    QString marka() const;
    QString model() const;
    bool yuklendi() const { return m_yuklendi; }
    // Fetches the brands and models unless already fetched or being fetched.
    void Yukle();
    // Chooses a vehicle (an empty model: the whole brand); false when the list has no such one.
    bool Sec(const QString &marka, const QString &model = {});
    void Kaldir();

    QComboBox *aracMarka;
    QComboBox *aracModel;
    QToolButton *aracKaldir;

Q_SIGNALS:
    // The chosen vehicle changed (both empty: no filter).
    void FiltreDegisti(const QString &marka, const QString &model);
    // The list has arrived.
    void Yuklendi();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void markaDegisti();
    void bildir();

    Oturum *m_oturum;
    QList<QPair<QString, QString>> m_modeller;
    bool m_yuklendi = false;
    bool m_yukleniyor = false;
    bool m_sessiz = false;
    QString m_bildirilen;
};
