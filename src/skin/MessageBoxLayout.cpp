#include "skin/MessageBoxLayout.h"

#include <QFontMetrics>
#include <algorithm>

QStringList SplitMessageLines(const QString& text) {
    return text.split(u'\n');
}

int CountMessageLines(const QString& text) {
    return 1 + static_cast<int>(text.count(u'\n'));
}

static QString VisibleLine(QString line) {
    if (line.endsWith(u'\r')) line.chop(1);
    return line;
}

QSize MeasureMessage(const QFontMetrics& metrics, const QString& text) {
    const QStringList lines = SplitMessageLines(text);
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(VisibleLine(line)));
    return QSize(width, static_cast<int>(lines.size()) * metrics.height());
}

bool MessageBoxHasTwoButtons(int type) {
    return type == 4 || type == 1;
}

MessageBoxGeometry LayoutMessageBox(QSize text, int lines, QSize button, int type, int inputHeight) {
    MessageBoxGeometry g;
    const int tw = text.width(), th = text.height(), bw = button.width(), bh = button.height();
    lines = std::max(1, lines);
    // Text wider than the two buttons and their margins gets 30-pixel margins;
    // any narrower text is centred in a box of exactly that width.
    int cw = tw > 2 * bw + 60 ? tw + 60 : 2 * bw + 60;
    int ch = th + bh + 3 * lines + 90;
    if (inputHeight > 0) {
        cw = std::max(cw, kInputBoxMinWidth);
        ch += inputHeight + 8;
        // The message ends at 55 + th + 3 * (lines - 1); the field follows 8 pixels below.
        g.input = QRect(30, 55 + th + 3 * (lines - 1) + 8, cw - 60, inputHeight);
    }
    g.box = QSize(cw, ch);
    const int top = ch - 30 - bh;
    if (MessageBoxHasTwoButtons(type)) {
        g.first = QRect(cw / 2 - 10 - bw, top, bw, bh);
        g.second = QRect(cw / 2 + 10, top, bw, bh);
    } else {
        g.first = QRect((cw - bw) / 2, top, bw, bh);
    }
    g.firstLine = QPoint((cw - tw) / 2, 55);
    g.lineHeight = th / lines;
    g.lineStep = g.lineHeight + 3;
    return g;
}
