/*
 * Builds the add-account chooser as a frameless tool window. OnInitDialog skins it and lays out
 * the prompt and two buttons. Both buttons, and Enter and Escape through OnOK and OnCancel, end in
 * Answer, which hides the dialog before emitting addAccount. Losing the activation hides it
 * without any answer. Mouse presses go straight to QDialog, past CDlgEx's own handling.
 */
#include "dialogs/AddAccDlg.h"

#include "skin/BtnEx.h"
#include "skin/SkinImage.h"
#include "skin/StaticEx.h"

#include <QEvent>
#include <QMouseEvent>

CAddAccDlg::CAddAccDlg(QWidget* parent) : CDlgEx(parent) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    resize(284, 150);
}

bool CAddAccDlg::OnInitDialog() {
    CDlgEx::OnInitDialog();
    SetTitle(QStringLiteral("登录其他账号"));
    FrameStyle frame; // the default border and buttons' place: it has no buttons
    frame.captionHeight = 30;
    frame.skin = LoadSkinImage(162);
    frame.fit = true;
    SetSkin(frame);

    m_lblText = new CStaticEx(
        QStringLiteral("在当前窗口新增标签页？\r\n点击\"是\"，在当前窗口登录(支持3个标签页)；\r\n"
                       "点击\"否\"，在新窗口中登录。"),
        this);
    m_lblText->m_nLineSpacing += 5;
    m_lblText->setGeometry(18, 42, 250, 66);
    const QImage strip = LoadSkinImage(133);
    m_btnYes = new CBtnEx(QStringLiteral("是"), this);
    m_btnNo = new CBtnEx(QStringLiteral("否"), this);
    for (CBtnEx* b : {m_btnYes, m_btnNo}) {
        b->SetImage(strip, true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    // Each button sits 12 px from the vertical centre line, so the two are 24 px apart, and 12 px
    // above the bottom edge.
    m_btnYes->move(width() / 2 - m_btnYes->width() - 12, height() - m_btnYes->height() - 12);
    m_btnNo->move(width() / 2 + 12, height() - m_btnNo->height() - 12);
    connect(m_btnYes, &QAbstractButton::clicked, this, [this] { Answer(true); });
    connect(m_btnNo, &QAbstractButton::clicked, this, [this] { Answer(false); });
    return true;
}

void CAddAccDlg::Answer(bool newTab) {
    // Hiding comes first, so the chooser is already gone when the receiver of addAccount acts on
    // the answer.
    hide();
    emit addAccount(newTab);
}

void CAddAccDlg::OnOK() {
    Answer(true);
}

void CAddAccDlg::OnCancel() {
    Answer(false);
}

void CAddAccDlg::changeEvent(QEvent* event) {
    CDlgEx::changeEvent(event);
    // Hiding here emits nothing: clicking elsewhere gives neither a new tab nor a new launcher.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) hide();
}

void CAddAccDlg::mousePressEvent(QMouseEvent* event) {
    // The chooser stays where the main window put it: no dragging by its caption.
    QDialog::mousePressEvent(event);
}
