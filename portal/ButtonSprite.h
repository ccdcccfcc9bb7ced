#pragma once
// Pictures for elements of class "button": one horizontal sprite of three
// pictures of the element's size, normal at x = 0, hover at x = -width and
// pressed at x = -2 * width, drawn as SVG in a data: address.
#include <string>

struct ButtonColours {
    // Top and bottom of the face's gradient, and its 1-pixel border, for the
    // normal, hover and pressed pictures.
    const char* top[3];
    const char* bottom[3];
    const char* border[3];
};

extern const ButtonColours kBlueButton;
extern const ButtonColours kGreyButton;
extern const ButtonColours kRedButton;

// The sprite for a button of width x height pixels; glyph is SVG drawn over each
// picture in that picture's own coordinates (empty for a text-only button).
std::string ButtonSpriteAddress(int width, int height, const ButtonColours& colours,
                                const std::string& glyph = {});

// CSS for the element with the given id: its size, the sprite as background and
// the hover and pressed positions, so the page works by itself; a host that moves
// backgroundPositionX itself overrides these through the element's style.
std::string ButtonCss(const std::string& id, int width, int height, const ButtonColours& colours,
                      const std::string& glyph = {});
