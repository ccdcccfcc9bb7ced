#pragma once
// The notice a window shows in place of a page whose render process ended: over
// the whole of its parent, a panel in the launcher's skin with the message and a
// "重新载入" button. It follows the parent's size.
#include <QImage>
#include <QWidget>

class CBtnEx;

class CPageStoppedNotice : public QWidget {
    Q_OBJECT
public:
    CPageStoppedNotice(const QString& text, QWidget* parent);

    // Covers the parent and comes to the top.
    void ShowOver();
    // The panel, in the parent's coordinates (what a window with a shape must leave visible).
    QRect PanelRect() const;

    static constexpr QSize kPanelSize{360, 150};

signals:
    void reloadRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_strText;
    QImage m_hbmSkin;
    CBtnEx* m_btnReload = nullptr;
};
