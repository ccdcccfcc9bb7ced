#pragma once
// How a skinned dialog's frame looks and behaves: its caption band and border,
// where its caption buttons sit, the skin and the strips of the buttons.
#include <QImage>

struct FrameStyle {
    // The caption band's height (-1: the whole dialog drags like a caption) and
    // the border's width.
    int captionHeight = -1;
    int border = 3;
    // The caption buttons: from the right edge, from the top, and apart.
    int buttonRightMargin = 5;
    int buttonTop = 1;
    int buttonGap = 0;
    // The skin; null: the dialog keeps its size and region and paints no skin.
    QImage skin;
    bool fit = false;     // the dialog takes the skin's size
    bool stretch = false; // cut as a nine-grid to the dialog's size (else drawn 1:1)
    // The caption buttons' strips (four states side by side); a null strip makes
    // no button, and the restore strip goes with the maximise strip.
    QImage minimize;
    QImage maximize;
    QImage restore;
    QImage close;
};

// The small dialogs' frame: a 30-pixel caption band, a border of 4, the skin
// stretched and only a close button, flush with the top right corner.
FrameStyle SmallDialogFrame(const QImage& skin, const QImage& close);
