/*
 * Sets up the application's look: a proxy style that draws the focus frame above neighbouring
 * widgets in the highlight colour, a light blue palette applied only when Fusion can be made, and
 * an OdakCercevesi object that moves one QFocusFrame to whichever non-window widget takes the
 * focus. GorunumUygula needs an existing QApplication, and the focus-frame object is parented to
 * it, so it lives as long as the application.
 */
#include "app/gorunum.h"

#include <QApplication>
#include <QFocusFrame>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Fusion, with the focus frame drawn above the neighbouring widgets (so a control that fills its
// parent still shows it) and in the highlight colour.
class TelmoraStili : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_FocusFrame_AboveWidget)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        // The Active colour group is read whatever the option's state, so the frame keeps the same
        // colour in an inactive window.
        if (element == CE_FocusFrame) {
            painter->fillRect(option->rect, option->palette.color(QPalette::Active, QPalette::Highlight));
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

} // namespace

void GorunumUygula(QApplication &app)
{
    QStyle *fusion = QStyleFactory::create(u"Fusion"_s);
    if (!fusion)
        std::fprintf(stderr, "telmora: the visual style could not be applied; using the default look\n");
    // Without Fusion the proxy wraps the platform's default style.
    auto *stil = new TelmoraStili(fusion);
    // QApplication takes ownership of the style, and the proxy takes ownership of the Fusion base,
    // so neither is deleted here.
    app.setStyle(stil);
    if (fusion) {
        // The proxy's standard palette comes from Fusion; only these six roles are overridden and
        // the others keep Fusion's values. Without Fusion the platform palette is left untouched.
        QPalette p = stil->standardPalette();
        p.setColor(QPalette::Window, QColor(226, 234, 241));
        p.setColor(QPalette::Button, QColor(214, 226, 240));
        p.setColor(QPalette::Highlight, QColor(47, 116, 200));
        p.setColor(QPalette::HighlightedText, Qt::white);
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::AlternateBase, QColor(240, 245, 250));
        app.setPalette(p);
    }
    // Parented to the application, so no pointer is kept and it is freed with the application.
    new OdakCercevesi(&app);
}

OdakCercevesi::OdakCercevesi(QApplication *app) : QObject(app)
{
    setObjectName(u"odakcercevesi"_s);
    connect(app, &QApplication::focusChanged, this, [this](QWidget *, QWidget *yeni) { odakDegisti(yeni); });
    // focusChanged reports only later changes, so a focus set before this object existed is picked
    // up here.
    odakDegisti(QApplication::focusWidget());
}

QFocusFrame *OdakCercevesi::cerceve() const
{
    // Null both when the frame was deleted along with its window, which clears the QPointer, and
    // when it is detached from every widget.
    return m_cerceve && m_cerceve->widget() ? m_cerceve.data() : nullptr;
}

void OdakCercevesi::odakDegisti(QWidget *yeni)
{
    // A window itself (a popup menu, a dialog without focusable controls) gets no frame.
    if (!yeni || yeni->isWindow()) {
        if (m_cerceve)
            m_cerceve->setWidget(nullptr);
        return;
    }
    if (!m_cerceve) {
        // The first focused control becomes the parent. If the frame is later deleted with a
        // window, the QPointer turns null and the next focus change creates a new frame.
        m_cerceve = new QFocusFrame(yeni);
        m_cerceve->setObjectName(u"odakcercevesi"_s);
    }
    m_cerceve->setWidget(yeni);
}
