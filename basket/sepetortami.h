#pragma once

#include <functional>

class ClientDataSet;
class DSConnection;
class TSonucBilgisi;
class QWidget;

// What the basket operations take from the main window: the session record, the main connection
// `bagc`, the basket dataset `sepet` and its reload `SepetYukle`. All of it lives as long as the main
// window; the operations run on the user-interface thread.
struct SepetOrtami {
    TSonucBilgisi *sbilgi = nullptr;
    DSConnection *bagc = nullptr;
    ClientDataSet *sepet = nullptr;
    std::function<void()> SepetYukle;
    QWidget *pencere = nullptr; // parent of the dialogs
};
