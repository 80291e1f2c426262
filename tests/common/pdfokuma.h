#pragma once

#include <QString>

// Reading a written PDF back through poppler's command-line tools.

// The text of every page (pdftotext -layout); empty when the tool fails.
QString pdfMetni(const QString &yol);

// The first page drawn to `png` at 80 dpi (pdftoppm); false when the tool fails.
bool pdfResmi(const QString &pdf, const QString &png);
