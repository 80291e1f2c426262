/*
 * Narrows searches to a vehicle brand and model, taken from a list the server sends once. The
 * first use of the brand box starts Yukle, which fills the brands. Each brand change rebuilds the
 * model box from the stored pairs. Every change ends in bildir, which emits only when the pair
 * differs from the last one emitted. m_sessiz mutes notices while code rebuilds the boxes.
 */
#include "catalogue/aracfiltresi.h"

#include "core/oturum.h"
#include "core/sunucuisi.h"
#include "platform/dataset/clientdataset.h"
#include "remote/servermethods1client.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>

using namespace Qt::StringLiterals;

AracFiltresi::AracFiltresi(Oturum *oturum, QWidget *parent) : QWidget(parent), m_oturum(oturum)
{
    setObjectName(u"AracFiltresi"_s);
    aracMarka = new QComboBox(this);
    aracMarka->setObjectName(u"aracMarka"_s);
    aracMarka->addItem(u"Tüm Araçlar"_s);
    aracMarka->setMinimumWidth(130);
    aracMarka->setToolTip(u"Araç markası: aramalar bu markanın parçalarıyla sınırlanır"_s);
    aracModel = new QComboBox(this);
    aracModel->setObjectName(u"aracModel"_s);
    aracModel->addItem(u"Tüm Modeller"_s);
    aracModel->setMinimumWidth(210);
    aracModel->setEnabled(false);
    aracModel->setToolTip(u"Araç modeli"_s);
    aracKaldir = new QToolButton(this);
    aracKaldir->setObjectName(u"aracKaldir"_s);
    aracKaldir->setText(u"Filtreyi Kaldır"_s);
    aracKaldir->setIcon(QIcon(u":/icons/clear.svg"_s));
    aracKaldir->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    aracKaldir->setEnabled(false);

    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(4);
    lay->addWidget(aracMarka);
    lay->addWidget(aracModel);
    lay->addWidget(aracKaldir);

    aracMarka->installEventFilter(this);
    connect(aracMarka, &QComboBox::currentIndexChanged, this, &AracFiltresi::markaDegisti);
    connect(aracModel, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_sessiz)
            bildir();
    });
    connect(aracKaldir, &QToolButton::clicked, this, &AracFiltresi::Kaldir);
}

QString AracFiltresi::marka() const
{
    // Index 0 is the "Tüm Araçlar" entry and reads as no brand; model() treats "Tüm Modeller" the
    // same way.
    return aracMarka->currentIndex() > 0 ? aracMarka->currentText() : QString();
}

QString AracFiltresi::model() const
{
    return aracModel->currentIndex() > 0 ? aracModel->currentText() : QString();
}

bool AracFiltresi::eventFilter(QObject *watched, QEvent *event)
{
    // Both focus and a mouse press start the fetch, so it begins before the list opens; Yukle
    // ignores repeated calls.
    if (watched == aracMarka && (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress))
        Yukle();
    return QWidget::eventFilter(watched, event);
}

void AracFiltresi::Yukle()
{
    if (m_yuklendi || m_yukleniyor)
        return;
    m_yukleniyor = true;
    SunucuIsiAyari ayar;
    // Either failure clears the flag, so the next use of the brand box tries again.
    ayar.baglanamadi = [this] { m_yukleniyor = false; };
    ayar.hatali = [this] { m_yukleniyor = false; };
    SunucuIsi(
        *m_oturum, this, nullptr,
        [kopya = std::shared_ptr<TSonucBilgisi>(m_oturum->kopya())](TServerMethods1Client &c) {
            std::unique_ptr<ClientDataSet> ds = c.AracModelleriVer(OturumKopyasi(*kopya));
            const int marka = ds ? ds->fieldIndex(u"MARKA"_s) : -1;
            const int model = ds ? ds->fieldIndex(u"MODEL"_s) : -1;
            // If the MARKA or MODEL column is missing, the worker throws and the job ends as an
            // error instead of filling an empty list.
            if (marka < 0 || model < 0)
                throw std::runtime_error("vehicle list without its columns");
            QList<QPair<QString, QString>> liste;
            for (int i = 0; i < ds->rowCount(); ++i)
                liste.append({ds->value(i, marka).toString(), ds->value(i, model).toString()});
            return liste;
        },
        [this](QList<QPair<QString, QString>> liste) {
            m_yukleniyor = false;
            m_yuklendi = true;
            m_modeller = std::move(liste);
            const QString secili = marka();
            // Clearing and refilling the brand box fires currentIndexChanged and so calls
            // markaDegisti; muting it here keeps the rebuild from emitting.
            m_sessiz = true;
            QStringList markalar;
            for (const auto &m : std::as_const(m_modeller))
                if (!markalar.contains(m.first))
                    markalar << m.first;
            aracMarka->clear();
            aracMarka->addItem(u"Tüm Araçlar"_s);
            aracMarka->addItems(markalar);
            // Keeps the brand chosen before the fetch if the list has it. findText's -1 becomes 0,
            // which means no filter.
            aracMarka->setCurrentIndex(std::max(0, aracMarka->findText(secili)));
            m_sessiz = false;
            Q_EMIT Yuklendi();
        },
        ayar);
}

void AracFiltresi::markaDegisti()
{
    // The flag is saved and restored, not cleared, so a call from Sec or Kaldir, which mute first,
    // stays silent.
    const bool eski = m_sessiz;
    m_sessiz = true;
    aracModel->clear();
    aracModel->addItem(u"Tüm Modeller"_s);
    const QString m = marka();
    for (const auto &v : std::as_const(m_modeller))
        if (v.first == m)
            aracModel->addItem(v.second);
    aracModel->setEnabled(!m.isEmpty());
    m_sessiz = eski;
    if (!m_sessiz)
        bildir();
}

void AracFiltresi::bildir()
{
    const QString m = marka(), md = model();
    aracKaldir->setEnabled(!m.isEmpty());
    // Bold while a vehicle narrows the searches.
    QFont f = aracMarka->font();
    f.setBold(!m.isEmpty());
    aracMarka->setFont(f);
    aracModel->setFont(f);
    // Brand and model are joined into one key, for example "X\nY". With no filter the key is "\n",
    // which differs from the empty starting value, so the first bildir emits even the empty
    // filter.
    const QString simdi = m + u'\n' + md;
    if (simdi == m_bildirilen)
        return;
    m_bildirilen = simdi;
    Q_EMIT FiltreDegisti(m, md);
}

bool AracFiltresi::Sec(const QString &marka, const QString &model)
{
    const int i = aracMarka->findText(marka);
    // Index 0 is the placeholder and -1 means not found. Before the list loads, the box holds only
    // the placeholder, so every call fails.
    if (i <= 0)
        return false;
    m_sessiz = true;
    aracMarka->setCurrentIndex(i);
    markaDegisti();
    // An empty model selects the whole brand and counts as found. An unknown model also falls back
    // to the whole brand but returns false, with the brand still chosen.
    const int j = model.isEmpty() ? 0 : aracModel->findText(model);
    aracModel->setCurrentIndex(std::max(0, j));
    m_sessiz = false;
    bildir();
    return j >= 0;
}

void AracFiltresi::Kaldir()
{
    m_sessiz = true;
    aracMarka->setCurrentIndex(0);
    markaDegisti();
    m_sessiz = false;
    bildir();
}
