#pragma once

#include <QFlags>
#include <QString>

#include <exception>

// The message dialog every window reports through.
enum class MsgKind { Warning, Error, Information, Confirmation }; // "Uyarı", "Hata", "Bilgi", "Soru"

// In the order they are laid out, left to right.
enum class MsgButton : unsigned {
    None = 0,
    Yes = 0x1,       // "Evet"
    No = 0x2,        // "Hayır"
    Ok = 0x4,        // "Tamam"
    Cancel = 0x8,    // "Vazgeç"
    Abort = 0x10,    // "İptal"
    Retry = 0x20,    // "Tekrar"
    Ignore = 0x40,   // "Atla"
    All = 0x80,      // "Tümü"
    NoToAll = 0x100, // "Tümüne Hayır"
    YesToAll = 0x200,// "Tümüne Evet"
    Help = 0x400,    // "Yardım"
};
Q_DECLARE_FLAGS(MsgButtons, MsgButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MsgButtons)

// Shows `text` (plain text; "\r\n" and "\n" break lines) in a modal dialog titled after `kind`,
// plays the kind's sound and returns the button that closed it. `defaultButton` has the focus
// and the first tab position; None picks OK, else Yes, else the first button. No buttons means
// OK alone. Escape picks Cancel, else No, else OK when shown; closing the window otherwise gives
// Cancel. `helpContext` is not used. Message font 15 pt; centred on the main window while one
// is shown, else on the screen.
//
// Called from a thread other than the user-interface thread, it hands the dialog to that thread
// and waits until it is dismissed (so the user-interface thread must never wait for the caller).
MsgButton MesajGoster(const QString &text, MsgKind kind, MsgButtons buttons, int helpContext = 0,
                      MsgButton defaultButton = MsgButton::None);

// The error dialog: error kind, OK alone.
void HataGoster(const QString &text);

QString mesajBasligi(MsgKind kind);
QString dugmeYazisi(MsgButton button);

// The default error display: an error dialog (error kind, OK) with the error's text; for a
// std::exception its what(), read as UTF-8. User-interface thread.
void VarsayilanHataGoster(const std::exception_ptr &error);
