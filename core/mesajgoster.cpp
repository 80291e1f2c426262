/*
 * Builds and runs the modal message dialog. MesajGoster moves the work onto the user-interface
 * thread when needed. showOnUiThread then settles the buttons and the default, picks a parent,
 * plays the kind's sound and runs a MesajDialog, which lays out the icon, text and buttons and
 * records the button that closed it. Titles and captions come from mesajBasligi and dugmeYazisi,
 * and HataGoster and VarsayilanHataGoster are error shortcuts over MesajGoster.
 */
#include "core/mesajgoster.h"

#include "platform/sounds.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Gives the left-to-right layout order and the order of the fallback default search; it holds
// every flag except None.
constexpr MsgButton kOrder[] = {MsgButton::Yes,    MsgButton::No,    MsgButton::Ok,      MsgButton::Cancel,
                                MsgButton::Abort,  MsgButton::Retry, MsgButton::Ignore,  MsgButton::All,
                                MsgButton::NoToAll, MsgButton::YesToAll, MsgButton::Help};

void playKindSound(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Warning:
        playSystemSound(SystemSound::Exclamation);
        break;
    case MsgKind::Error:
        playSystemSound(SystemSound::Hand);
        break;
    case MsgKind::Information:
        playSystemSound(SystemSound::Asterisk);
        break;
    case MsgKind::Confirmation:
        playSystemSound(SystemSound::Question);
        break;
    }
}

// Returns the first visible top-level QMainWindow, or null; it serves as the fallback parent and
// as the area the dialog centres on.
QWidget *mainWindow()
{
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget *w : tops) {
        if (qobject_cast<QMainWindow *>(w) && w->isVisible())
            return w;
    }
    return nullptr;
}

class MesajDialog : public QDialog
{
public:
    MesajDialog(QWidget *parent, const QString &text, MsgKind kind, MsgButtons buttons, MsgButton def)
        : QDialog(parent)
    {
        setObjectName(u"MesajGoster"_s);
        setWindowTitle(mesajBasligi(kind));
        setProperty("mesajMetni", text); // as given, for tests that compare "\r\n" texts
        QFont f = font();
        f.setPointSize(15);
        setFont(f);

        auto *icon = new QLabel(this);
        icon->setObjectName(u"mesajIkon"_s);
        const QStyle::StandardPixmap sp = kind == MsgKind::Warning       ? QStyle::SP_MessageBoxWarning
                                          : kind == MsgKind::Error       ? QStyle::SP_MessageBoxCritical
                                          : kind == MsgKind::Information ? QStyle::SP_MessageBoxInformation
                                                                         : QStyle::SP_MessageBoxQuestion;
        icon->setPixmap(style()->standardIcon(sp).pixmap(32, 32));
        icon->setAlignment(Qt::AlignTop);

        auto *label = new QLabel(this);
        label->setObjectName(u"mesajMetni"_s);
        label->setTextFormat(Qt::PlainText); // server texts are never markup
        label->setText(QString(text).replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n'));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A text wider than 640 px is wrapped and the label held at 640 px, so the dialog does not
        // grow wider than that.
        if (label->sizeHint().width() > 640) {
            label->setWordWrap(true);
            label->setMinimumWidth(640);
        }

        auto *top = new QHBoxLayout;
        top->addWidget(icon);
        top->addSpacing(12);
        top->addWidget(label, 1);

        auto *row = new QHBoxLayout;
        row->addStretch(1);
        QList<QPushButton *> shown;
        QPushButton *defaultPush = nullptr;
        for (MsgButton b : kOrder) {
            if (!buttons.testFlag(b))
                continue;
            auto *p = new QPushButton(dugmeYazisi(b), this);
            p->setObjectName(u"dugme"_s + QString::number(unsigned(b)));
            // With auto-default off, a button that merely has focus does not take over Enter;
            // Enter stays with the chosen default.
            p->setAutoDefault(false);
            // Each click stores its own button before accepting, so result() names the button and
            // not only accept or reject.
            connect(p, &QPushButton::clicked, this, [this, b] {
                m_result = b;
                accept();
            });
            row->addWidget(p);
            shown << p;
            if (b == def)
                defaultPush = p;
        }
        row->addStretch(1);
        if (defaultPush) {
            defaultPush->setDefault(true);
            defaultPush->setFocus();
            // The default button first in the tab chain, the others after it in their order.
            QWidget *prev = defaultPush;
            for (QPushButton *p : shown) {
                if (p != defaultPush) {
                    setTabOrder(prev, p);
                    prev = p;
                }
            }
        }
        // Escape and the close box go through reject(), which reports this button. When none of
        // Cancel, No or OK is shown, it still reports Cancel.
        m_escape = buttons.testFlag(MsgButton::Cancel) ? MsgButton::Cancel
                   : buttons.testFlag(MsgButton::No)   ? MsgButton::No
                   : buttons.testFlag(MsgButton::Ok)   ? MsgButton::Ok
                                                       : MsgButton::Cancel;

        auto *lay = new QVBoxLayout(this);
        lay->setContentsMargins(18, 18, 18, 12);
        lay->addLayout(top);
        lay->addSpacing(16);
        lay->addLayout(row);
        lay->setSizeConstraint(QLayout::SetFixedSize);
    }

    MsgButton result() const { return m_result; }

    void reject() override
    {
        m_result = m_escape;
        QDialog::reject();
    }

protected:
    // Centres only after the base show, so frameGeometry has its final size. The main window wins
    // over the primary screen, and with neither the window system places the dialog.
    void showEvent(QShowEvent *e) override
    {
        QDialog::showEvent(e);
        QRect area;
        if (QWidget *mw = mainWindow())
            area = mw->frameGeometry();
        else if (QScreen *s = QGuiApplication::primaryScreen())
            area = s->availableGeometry();
        if (area.isValid()) {
            QRect g = frameGeometry();
            g.moveCenter(area.center());
            move(g.topLeft());
        }
    }

private:
    MsgButton m_result = MsgButton::Cancel;
    MsgButton m_escape = MsgButton::Cancel;
};

MsgButton showOnUiThread(const QString &text, MsgKind kind, MsgButtons buttons, MsgButton def)
{
    // An empty set becomes OK alone. A default that is None or not shown falls to OK, then Yes,
    // then the first shown button in kOrder; for example, Retry|Abort with no default gives Abort.
    if (!buttons)
        buttons = MsgButton::Ok;
    if (def == MsgButton::None || !buttons.testFlag(def)) {
        def = buttons.testFlag(MsgButton::Ok)    ? MsgButton::Ok
              : buttons.testFlag(MsgButton::Yes) ? MsgButton::Yes
                                                 : MsgButton::None;
        for (MsgButton b : kOrder) {
            if (def == MsgButton::None && buttons.testFlag(b))
                def = b;
        }
    }
    // The active modal window comes first, so the dialog stacks over an open dialog.
    QWidget *parent = QApplication::activeModalWidget();
    if (!parent)
        parent = mainWindow();
    // The parent may go away while the dialog runs (a window closed by a timer): hold it weakly.
    QPointer<MesajDialog> dlg = new MesajDialog(parent, text, kind, buttons, def);
    dlg->setWindowModality(Qt::ApplicationModal);
    playKindSound(kind);
    dlg->exec();
    // When the parent is destroyed during exec(), the dialog goes with it and Cancel is reported.
    if (!dlg)
        return MsgButton::Cancel;
    const MsgButton r = dlg->result();
    // Freed here in both cases, since a parent would otherwise keep it alive as long as itself.
    delete dlg;
    return r;
}

} // namespace

QString mesajBasligi(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Warning:
        return u"Uyarı"_s;
    case MsgKind::Error:
        return u"Hata"_s;
    case MsgKind::Information:
        return u"Bilgi"_s;
    case MsgKind::Confirmation:
        return u"Soru"_s;
    }
    return {};
}

QString dugmeYazisi(MsgButton button)
{
    switch (button) {
    case MsgButton::Yes:
        return u"Evet"_s;
    case MsgButton::No:
        return u"Hayır"_s;
    case MsgButton::Ok:
        return u"Tamam"_s;
    case MsgButton::Cancel:
        return u"Vazgeç"_s;
    case MsgButton::Abort:
        return u"İptal"_s;
    case MsgButton::Retry:
        return u"Tekrar"_s;
    case MsgButton::Ignore:
        return u"Atla"_s;
    case MsgButton::All:
        return u"Tümü"_s;
    case MsgButton::NoToAll:
        return u"Tümüne Hayır"_s;
    case MsgButton::YesToAll:
        return u"Tümüne Evet"_s;
    case MsgButton::Help:
        return u"Yardım"_s;
    case MsgButton::None:
        break;
    }
    return {};
}

MsgButton MesajGoster(const QString &text, MsgKind kind, MsgButtons buttons, int, MsgButton defaultButton)
{
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application instance the dialog runs on the calling thread. Off the
    // user-interface thread, a blocking queued call runs it there and writes r by reference.
    if (app && QThread::currentThread() != app->thread()) {
        MsgButton r = MsgButton::Cancel;
        QMetaObject::invokeMethod(
            app, [&] { r = showOnUiThread(text, kind, buttons, defaultButton); },
            Qt::BlockingQueuedConnection);
        return r;
    }
    return showOnUiThread(text, kind, buttons, defaultButton);
}

void HataGoster(const QString &text)
{
    MesajGoster(text, MsgKind::Error, MsgButton::Ok, 0, MsgButton::Ok);
}

void VarsayilanHataGoster(const std::exception_ptr &error)
{
    // A null error shows nothing, and an exception that is not a std::exception gets a fixed
    // generic text.
    if (!error)
        return;
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = u"Beklenmeyen bir hata oluştu."_s;
    }
    HataGoster(text);
}
