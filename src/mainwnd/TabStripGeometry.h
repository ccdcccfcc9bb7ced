#pragma once
// The tab strip in the main window's caption band: where tabs, labels and close
// glyphs lie, what a point hits, and the bookkeeping rules of the tab lists.
// Client coordinates; plain rectangles as {left, top, right, bottom} (right and
// bottom exclusive).
#include <functional>
#include <string>
#include <vector>

struct StripRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const StripRect&) const = default;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

inline constexpr int kTabLeft = 120;
inline constexpr int kTabTop = 3;
inline constexpr int kTabWidth = 189;
inline constexpr int kTabHeight = 22;
inline constexpr int kCaptionBand = 30;
inline constexpr int kMaxTabs = 3;

// Tab i's background frame: (120 + 189 i, 3), 189×22.
StripRect TabRect(int i);
// The rectangle invalidated for tab i: (120 + 189 i, 3) to (309 + 189 i, 25).
StripRect TabInvalidRect(int i);
// Tab i's label: (136 + 189 i, 8) to (296 + 189 i, 22).
StripRect LabelRect(int i);
// Tab i's close glyph: (296 + 189 i, 3), 13×13.
StripRect CloseGlyphRect(int i);
// The strip of n tabs as invalidated: (120, 3) to (120 + 189 n, 25).
StripRect StripInvalidRect(int n);
// The game area of a client of w × h: (4, 30) to (w − 4, h − 4).
StripRect GameArea(int w, int h);

// The tab under a point of a strip of n tabs (3 ≤ y ≤ 24, 120 < x < 120 + 189 n),
// or -1.
int TabAt(int x, int y, int n);
// The point lies on tab t's close glyph: 296 + 189 t ≤ x < 309 + 189 t and y < 16.
bool OnCloseGlyph(int x, int y, int t);

// The smallest window a main window with n tabs accepts (0 × 0 without tabs).
int MinimumWidth(int n);
int MinimumHeight(int n);

// A label as drawn: the first 18 characters and "..." when it is wider than 160
// pixels as measured by `width`; the whole label otherwise. Labels are UTF-8;
// characters are code points.
std::string DrawnLabel(const std::string& label, const std::function<int(const std::string&)>& width);

// The user id a login text reports: the text after its last "-", or all of it.
std::string UserIdOf(const std::string& label);
// The tab selected after tab i was removed from a list that now holds n tabs.
int SelectionAfterClose(int i, int n);
// The tab the window-switch key selects: the next one, around the end; the
// current one with fewer than two tabs or while the game hall is shown.
int NextTabIndex(int current, int n, bool hallVisible);
