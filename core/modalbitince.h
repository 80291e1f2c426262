#pragma once

#include <functional>

class QObject;

// Runs `is` on the user-interface thread once no modal window is open: at once when none is,
// otherwise when the last one has closed. Nothing runs when `baglam` is gone by then. Work that a
// modal window must not see happen under it (a tab switch that would delete the window a dialog
// belongs to) waits this way.
void ModalBitince(QObject *baglam, std::function<void()> is);
