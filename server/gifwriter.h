#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

namespace telmora::server {

// A small GIF89a encoder (Qt reads GIF but cannot write it): the frames share one 256-colour table
// taken from the first frame; with more than one frame the result loops forever.
// delayCs is the time each frame is shown, in hundredths of a second. Frames of another size than
// the first are scaled to it. An empty list gives an empty array.
QByteArray encodeGif(const QList<QImage> &frames, int delayCs = 20);

} // namespace telmora::server
