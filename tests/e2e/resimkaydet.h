#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

// Pictures for the documentation, only when TELMORA_SCREENSHOT_DIR is set.
inline void resimKaydet(QWidget *w, const QString &ad)
{
    const QString klasor = qEnvironmentVariable("TELMORA_SCREENSHOT_DIR");
    if (klasor.isEmpty())
        return;
    QTest::qWait(150);
    if (!w->grab().save(klasor + u'/' + ad))
        qWarning("could not write %s", qPrintable(ad));
}
