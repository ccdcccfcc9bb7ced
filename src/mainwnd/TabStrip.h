#pragma once
// The tab strip in the main window's caption band, as a widget over the tabs
// themselves: it follows the tab session and paints its tabs, lights the tab under the pointer
// and its close glyph, shows a tab's label as its tip 500 ms after the pointer came
// to rest on it, and reports presses and closes. Around the tabs the caption stays
// the main window's (a drag, a double click).
#include <QImage>
#include <QVector>
#include <QWidget>

class GameTabs;
class TabSession;
class QTimer;

class TabStrip : public QWidget {
    Q_OBJECT
public:
    TabStrip(const TabSession& session, QWidget* parent);

    // The tabs changed (count, labels or selection): size and picture follow. The
    // session's signals call it.
    void Refresh();
    // Forgets the lit tab (the pointer went elsewhere, a question was answered).
    void ClearHot();
    // The pointer, in the main window's coordinates, may have left the strip
    // without a leave event (straight into a game window of another process).
    void CoolUnless(QPoint pointerInParent);
    int HotTab() const { return m_nHotTab; }

signals:
    // A left press on tab t (not a close).
    void tabPressed(int t);
    // The close glyph released, or a middle click anywhere on tab t.
    void closeRequested(int t);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Points in the main window's client coordinates, as the strip's geometry has them.
    QPoint InParent(const QPointF& local) const;
    void UpdateHot(QPoint at, bool buttonDown);
    void ShowTip();

    const GameTabs& m_tabs;
    QVector<QImage> m_tabImages;   // normal, hot, selected
    QVector<QImage> m_closeImages; // normal, hot, pressed
    QTimer* m_tipTimer = nullptr;
    int m_nHotTab = -1;
    int m_nCloseState = -1;
};
