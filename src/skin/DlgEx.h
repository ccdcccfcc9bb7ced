#pragma once
#include "skin/DlgFrame.h"
#include "skin/FrameStyle.h"

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QRect>

class CBtnEx;
class QPainter;

// A frameless dialog drawn from a bitmap skin: nine-grid or plain skin, icon and
// title in the caption band, the skin's transparent corner pixels cut out of the
// window, close / minimise / maximise caption buttons glued to the right edge,
// dragging by the caption, resizing by the edges and a simulated maximise over the
// work area. Derived dialogs call SetTitle, and SetSkin with their frame, in
// OnInitDialog.
class CDlgEx : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDOK = 1;
    static constexpr int IDCANCEL = 2;

    explicit CDlgEx(QWidget* parent = nullptr);
    ~CDlgEx() override;

    // Runs once, right before the dialog is first shown (or when called here first).
    // Derived dialogs call the base first. Reads the work area.
    virtual bool OnInitDialog();
    void EnsureInitialised();

    void SetTitle(const QString& title);
    // Takes the frame: its geometry, the skin, and caption buttons for the strips
    // that are not null (a button made before stays when its strip is null).
    bool SetSkin(const FrameStyle& frame);
    void InvalidateCaptionButtons();

    void done(int result) override;

    virtual void OnCloseButton();
    virtual void OnMinimizeButton();
    virtual void ToggleMaximize();
    virtual void UpdateMaximizeButton(bool maximized);

    // Draws skin, icon and title into a window-sized picture; false (and nothing
    // drawn) without a skin.
    bool OnEraseBkgnd(QPainter& painter);
    HitCode OnNcHitTest(QPoint client) const;
    void DrawSkin(QPainter& painter) const;
    void UpdateWindowRegion();
    // The region UpdateWindowRegion sets (the whole window without a skin).
    QRegion SkinRegion() const;

    bool m_bShowTitle = true;
    bool m_bShowIcon = true;
    bool m_bMaximized = false;
    CBtnEx* m_btnClose = nullptr; // caption buttons exist once SetSkin made them
    CBtnEx* m_btnMin = nullptr;
    CBtnEx* m_btnMax = nullptr;
    FrameStyle m_frame; // as SetSkin took it
    QColor m_clrTitle = QColor(255, 255, 255);
    int m_nTitleWeight = 400;
    int m_nMaxWidth = 1440;
    int m_nMaxHeight = 900;
    QRect m_rcRestore;
    bool m_bResizable = false;

protected:
    // Enter and Esc; the defaults end the dialog with IDOK and IDCANCEL.
    virtual void OnOK();
    virtual void OnCancel();
    // Drawn into the same picture after the skin, before it reaches the screen.
    virtual void PaintContent(QPainter& painter);
    void OnNcLButtonDown(HitCode hit, QPoint globalPos);

    void setVisible(bool visible) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CBtnEx* MakeCaptionButton(const QImage& strip, int right, const QString& tooltip);
    void LayoutCaptionButtons();
    void RecordRestoreRect();
    bool InCaptionBand(int y) const;

    bool m_bInitialised = false;
    bool m_bTrackRestore = false; // a frame move or resize is under way
    bool m_bInToggle = false;
    bool m_bEnding = false;
    bool m_bDragging = false; // the left button went down on the caption or an edge
    HitCode m_dragHit = HTCLIENT;
    QPoint m_dragStartPos;
    QRect m_dragStartRect;
};
