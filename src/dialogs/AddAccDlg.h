#pragma once
// The add-account chooser under the main window's link: "是" logs the other
// account in in a new tab of this window, "否" in a new launcher window. It hides
// itself after an answer and when it loses the activation.
#include "skin/DlgEx.h"

class CBtnEx;
class CStaticEx;

class CAddAccDlg : public CDlgEx {
    Q_OBJECT
public:
    explicit CAddAccDlg(QWidget* parent = nullptr);
    bool OnInitDialog() override;

    CBtnEx* m_btnYes = nullptr;
    CBtnEx* m_btnNo = nullptr;
    CStaticEx* m_lblText = nullptr;

signals:
    // UM_ADDACCOUNT to the parent: true for a new tab, false for a new launcher.
    void addAccount(bool newTab);

protected:
    void OnOK() override;     // "是", also Enter
    void OnCancel() override; // "否", also Escape
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Answer(bool newTab);
};
