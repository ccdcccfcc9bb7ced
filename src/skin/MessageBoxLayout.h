#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QFontMetrics;

// The geometry of a message box sized to its text.
struct MessageBoxGeometry {
    QSize box;
    QRect first;  // the only button, or the left one of two
    QRect second; // null for a one-button box
    QRect input;  // the text field under the message; null without one
    QPoint firstLine;
    int lineHeight = 0;
    int lineStep = 0; // from one line's top to the next
};

// Lines of a message: split at "\n" only; a "\r" stays at the end of its line.
QStringList SplitMessageLines(const QString& text);

// 1 + the number of "\n".
int CountMessageLines(const QString& text);

// Width of the widest line and height of all lines in the given font.
QSize MeasureMessage(const QFontMetrics& metrics, const QString& text);

// Whether a box type shows two buttons (4 yes/no, 1 OK/cancel).
bool MessageBoxHasTwoButtons(int type);

// A box with a text field is at least this wide.
inline constexpr int kInputBoxMinWidth = 300;

// Box, buttons and first line for a measured text of `lines` lines and buttons of
// size `button`. A text field `inputHeight` high (0: none) goes under the message,
// 8 pixels from it and from the buttons, 30 from the sides.
MessageBoxGeometry LayoutMessageBox(QSize text, int lines, QSize button, int type, int inputHeight = 0);
