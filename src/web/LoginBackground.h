#pragma once
// The login background's picture and the shape of its opaque part. Decoding the
// picture and tracing its shape take some 25 ms; a process that will show the
// login page starts them on a thread of its own while its web engine starts, so
// that they keep off the main thread (the engine's own) once the page loads.
#include <QImage>
#include <QRegion>

struct LoginBackground {
    QImage picture; // premultiplied ARGB; null when the picture is missing
    QRegion shape;  // the pixels at least half opaque: the window's shape without a compositor
};

// Starts preparing the background (once; later calls do nothing).
void PrepareLoginBackground();
// The prepared background, waiting for it if need be; prepared here when nobody
// started it. Each preparation is taken once.
LoginBackground TakeLoginBackground();
