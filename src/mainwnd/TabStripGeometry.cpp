/*
 * Rectangles for tab i are the strip's left edge of 120 plus i times the 189-pixel stride, and the
 * hit tests invert that; the remaining functions are small, stateless rules for the tab lists.
 */
#include "mainwnd/TabStripGeometry.h"

#include "core/GameArea.h"
#include "platform/TextUtil.h"

StripRect TabRect(int i) {
    return {kTabLeft + kTabWidth * i, kTabTop, kTabLeft + kTabWidth * (i + 1), kTabTop + kTabHeight};
}

StripRect TabInvalidRect(int i) {
    return {120 + 189 * i, 3, 309 + 189 * i, 25};
}

StripRect LabelRect(int i) {
    return {136 + 189 * i, 8, 296 + 189 * i, 22};
}

StripRect CloseGlyphRect(int i) {
    return {296 + 189 * i, 3, 309 + 189 * i, 16};
}

StripRect StripInvalidRect(int n) {
    return {120, 3, 120 + 189 * n, 25};
}

StripRect GameArea(int w, int h) {
    const GameAreaRect a = GameAreaOf(w, h);
    return {a.x, a.y, a.x + a.width, a.y + a.height};
}

int TabAt(int x, int y, int n) {
    // Both x bounds are exclusive, so x = 120 hits nothing; x 400 gives (400 − 120) / 189 = 1.
    // With n 0, every x fails one bound.
    if (y < 3 || y > 24 || x <= kTabLeft || x >= kTabLeft + kTabWidth * n) return -1;
    return (x - kTabLeft) / kTabWidth;
}

bool OnCloseGlyph(int x, int y, int t) {
    return 296 + 189 * t <= x && x < 309 + 189 * t && y < 16;
}

int MinimumWidth(int n) {
    return n >= 1 ? 483 + 189 * n : 0;
}

int MinimumHeight(int n) {
    return n >= 1 ? 260 : 0;
}

std::string DrawnLabel(const std::string& label, const std::function<int(const std::string&)>& width) {
    if (width(label) <= 160) return label;
    return platform::TruncateCodePoints(label, 18) + "...";
}

std::string UserIdOf(const std::string& label) {
    auto dash = label.rfind('-');
    return dash == std::string::npos ? label : label.substr(dash + 1);
}

int SelectionAfterClose(int i, int n) {
    if (n <= 0) return 0;
    // An index past the end falls back to the new last tab: closing tab 2 of three leaves n 2 and
    // selects 1. An empty list gives 0.
    return i < n ? i : n - 1;
}

int NextTabIndex(int current, int n, bool hallVisible) {
    // With n 3, tab 2 wraps to 0.
    if (n >= 2 && !hallVisible) return (current + 1) % n;
    return current;
}
