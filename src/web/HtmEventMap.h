#pragma once
// Which of the page behaviours a dialog hosting a web page wants. Mouse presses,
// releases and moves on body, td and div elements always lose their default
// action (no text selection by dragging), and the page's text is never selected
// outside input fields.
struct HtmEventMap {
    // Elements whose class attribute is exactly "button" act as image buttons: a
    // horizontal sprite of three pictures of the element's width (normal, hover,
    // pressed) moved by backgroundPositionX; a press holds the mouse until a left or
    // right release, which clicks once when it is inside the element.
    bool imageButtons = true;
    // A left press on body, td or div moves the whole dialog, as its caption would.
    bool dragFromBackground = true;
};
