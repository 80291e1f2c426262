#pragma once

#include <QString>
#include <QStringList>

// Lines joined with commas. A line holding a comma, a double quote or any character of code 32
// or below is written in double quotes with its inner quotes doubled; other lines, empty ones
// included, go as they are. {"Merhaba dünya", "Test"} -> "\"Merhaba dünya\",Test".
QString CommaText(const QStringList &lines);
