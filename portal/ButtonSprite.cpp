/*
 * Builds button backgrounds as inline SVG. ButtonSpriteAddress draws three gradient-filled,
 * bordered rectangles side by side in one SVG, one per state, and percent-escapes it into a data:
 * address. ButtonCss wraps that address in CSS rules that size the element and shift its
 * background left by one width on hover and two on press. Each colour set is indexed 0, 1, 2 for
 * normal, hover and pressed, so index i of top, bottom and border always describes the same
 * picture.
 */
#include "ButtonSprite.h"

// Each row is one set of three state colours, ordered normal, hover, pressed; kGreyButton and
// kRedButton share the same normal colours and differ only when hovered or pressed.
const ButtonColours kBlueButton = {
    {"#3b8be6", "#5aa5f5", "#1f5fae"}, {"#1f5fae", "#2f78cc", "#174a8a"}, {"#123c73", "#1a4d8f", "#0c2a52"}};
const ButtonColours kGreyButton = {
    {"#3a4670", "#4d5b8c", "#262f52"}, {"#262f52", "#343f6a", "#1c233f"}, {"#141a33", "#1e2646", "#0d1124"}};
const ButtonColours kRedButton = {
    {"#3a4670", "#e2424c", "#a0101c"}, {"#262f52", "#c02430", "#7a0c16"}, {"#141a33", "#8a1420", "#5a0810"}};

namespace {

// Characters that may not stand as they are in a data: address inside url("...").
std::string EscapeForDataAddress(const std::string& svg) {
    // Each byte is looked at once, so writing "%25" for '%' can never be escaped a second time,
    // whatever order the cases come in.
    std::string out;
    for (char c : svg) {
        switch (c) {
        case '%':
            out += "%25";
            break;
        // An unescaped '#' would end the address at a fragment, cutting the SVG off at its first
        // colour; an unescaped '"' would close the CSS url("...") that ButtonCss wraps around the
        // address.
        case '#':
            out += "%23";
            break;
        case '<':
            out += "%3C";
            break;
        case '>':
            out += "%3E";
            break;
        case '"':
            out += "%22";
            break;
        // Newlines are dropped rather than encoded; the SVG built here has none, so only a glyph
        // that contains one is affected.
        case '\n':
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

std::string ButtonSpriteAddress(int width, int height, const ButtonColours& colours,
                                const std::string& glyph) {
    const std::string h = std::to_string(height);
    // The canvas is three pictures wide: for width 28 it is 84 pixels, with the pictures at x 0,
    // 28 and 56.
    std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(3 * width) +
                      "' height='" + h + "' shape-rendering='crispEdges'><defs>";
    // The gradients g0, g1 and g2 share one <defs>, and picture i fills with url(#gi), so state i
    // takes colours.top[i] and colours.bottom[i].
    for (int i = 0; i < 3; ++i)
        svg += "<linearGradient id='g" + std::to_string(i) +
               "' x1='0' y1='0' x2='0' y2='1'><stop offset='0' stop-color='" + colours.top[i] +
               "'/><stop offset='1' stop-color='" + colours.bottom[i] + "'/></linearGradient>";
    svg += "</defs>";
    for (int i = 0; i < 3; ++i) {
        const std::string x = std::to_string(i * width);
        // The rectangle is inset by half a pixel and made one pixel smaller, so the 1-pixel stroke
        // centred on its edge covers whole pixels under crispEdges. For width 28 it spans 0.5 to
        // 27.5, and the stroke fills pixels 0 through 27. The translate lets the glyph use its own
        // picture's coordinates.
        svg += "<g transform='translate(" + x + ",0)'><rect x='0.5' y='0.5' width='" +
               std::to_string(width - 1) + "' height='" + std::to_string(height - 1) + "' fill='url(#g" +
               std::to_string(i) + ")' stroke='" + colours.border[i] + "'/>" + glyph + "</g>";
    }
    svg += "</svg>";
    return "data:image/svg+xml," + EscapeForDataAddress(svg);
}

std::string ButtonCss(const std::string& id, int width, int height, const ButtonColours& colours,
                      const std::string& glyph) {
    const std::string w = std::to_string(width);
    // For the 300-pixel login button, hover shows -300px and pressed shows -600px. :active comes
    // after :hover with the same specificity, so while the button is pressed and hovered, the
    // pressed picture wins.
    return "#" + id + "{width:" + w + "px;height:" + std::to_string(height) +
           "px;line-height:" + std::to_string(height) + "px;background:url(\"" +
           ButtonSpriteAddress(width, height, colours, glyph) + "\") 0 0 no-repeat}\n#" + id +
           ":hover{background-position:-" + w + "px 0}\n#" + id + ":active{background-position:-" +
           std::to_string(2 * width) + "px 0}\n";
}
