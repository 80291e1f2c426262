#pragma once

#include <QByteArray>
#include <QStringView>

#include <optional>

// Picture text from the server: pairs of hexadecimal digits (either case), each pair one byte;
// a last single digit is one byte of its own ("ABC" -> AB 0C). An empty text gives no bytes.
// Any non-hexadecimal character fails the whole decoding: std::nullopt, never partial bytes.
std::optional<QByteArray> HexCoz(QStringView text);
