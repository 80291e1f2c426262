#pragma once

class QLocale;

// The program is Turkish only: amounts, quantities and dates are shown and read the Turkish way
// (1.234,56; 14.12.2026) whatever the system's locale. Makes Turkish (Turkey) the default locale
// that every QLocale() and every widget without a locale of its own follows; called once at
// start, before the first window.
void TurkceBicimKur();

// The locale TurkceBicimKur sets.
QLocale TurkceBicim();
