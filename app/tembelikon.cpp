/*
 * Wraps an icon file path in a QIcon whose engine reads the file only when the icon is first
 * painted, turned into a pixmap, measured or asked for its sizes. Until then the icon can be
 * stored on widgets without reading or parsing the picture. Every drawing and measuring override
 * forwards to ikon(), which builds the real QIcon once and then reuses it. A clone copies the path
 * together with whatever icon has already been loaded.
 */
#include "app/tembelikon.h"

#include <QIconEngine>
#include <QPainter>

namespace {

class TembelIkonMotoru : public QIconEngine
{
public:
    explicit TembelIkonMotoru(QString yol) : m_yol(std::move(yol)) {}

    void paint(QPainter *p, const QRect &r, QIcon::Mode mode, QIcon::State state) override
    {
        ikon().paint(p, r, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &boy, QIcon::Mode mode, QIcon::State state) override
    {
        return ikon().pixmap(boy, mode, state);
    }
    QPixmap scaledPixmap(const QSize &boy, QIcon::Mode mode, QIcon::State state, qreal olcek) override
    {
        return ikon().pixmap(boy, olcek, mode, state);
    }
    QSize actualSize(const QSize &boy, QIcon::Mode mode, QIcon::State state) override
    {
        return ikon().actualSize(boy, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return ikon().availableSizes(mode, state);
    }
    QString key() const override { return QStringLiteral("TembelIkon"); }
    QIconEngine *clone() const override
    {
        // The copy shares an icon that is already loaded, since QIcon copies are implicitly
        // shared, so cloning a drawn icon does not read the file again.
        auto *kopya = new TembelIkonMotoru(m_yol);
        kopya->m_ikon = m_ikon;
        return kopya;
    }
    // A path is given: the icon counts as set without reading the file.
    bool isNull() override { return m_yol.isEmpty(); }

private:
    // While m_ikon is null it is built from m_yol. Once it is not null, every later call returns
    // that same QIcon without touching the file.
    const QIcon &ikon()
    {
        if (m_ikon.isNull())
            m_ikon = QIcon(m_yol);
        return m_ikon;
    }

    QString m_yol;
    QIcon m_ikon;
};

} // namespace

QIcon TembelIkon(const QString &yol)
{
    return QIcon(new TembelIkonMotoru(yol));
}
