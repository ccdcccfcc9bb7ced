/*
 * Builds the small dialogs' frame from a skin and a close strip. The other strips stay null, so no
 * other buttons are made.
 */
#include "skin/FrameStyle.h"

FrameStyle SmallDialogFrame(const QImage& skin, const QImage& close) {
    FrameStyle frame;
    frame.captionHeight = 30;
    frame.border = 4;
    frame.buttonRightMargin = 0;
    frame.buttonTop = 0;
    frame.buttonGap = 0;
    frame.skin = skin;
    frame.stretch = true;
    frame.close = close;
    return frame;
}
