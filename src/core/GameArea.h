#pragma once
// The game area of the launcher's main window, where the game windows of its tabs
// lie: below its 30-pixel caption band, inside its 4-pixel border.

struct GameAreaRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const GameAreaRect&) const = default;
};

inline constexpr int kGameAreaLeft = 4, kGameAreaTop = 30, kGameAreaRight = 4, kGameAreaBottom = 4;

// The game area of a main window whose client is w × h: (4, 30), (w − 8) × (h − 34).
constexpr GameAreaRect GameAreaOf(int w, int h) {
    return {kGameAreaLeft, kGameAreaTop, w - kGameAreaLeft - kGameAreaRight,
            h - kGameAreaTop - kGameAreaBottom};
}
