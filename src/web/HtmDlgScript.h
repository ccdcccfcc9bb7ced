#pragma once
// The script that every document of a CDHtmDlgEx runs, in the application's own
// script world (the page's scripts cannot see it).
#include "web/HtmEventMap.h"

#include <QString>

// The whole source: the web channel's client and the behaviours of `map`. It
// talks to the host object "host" of the page's web channel (DragStart, DragMove,
// DragEnd) when dragging is on.
QString HtmDlgScript(const HtmEventMap& map);
