#pragma once
// The external sign-in window: a skinned frame (caption 30, border 4, 790 x 525)
// whose page, made when the frame is first shown, lies below the caption and
// inside the border. Completion hides frame and page; the close button destroys
// both. Enter and Esc do nothing in either.
#include "skin/DlgEx.h"

class CQQHtml;

class CQQLogin : public CDlgEx {
    Q_OBJECT
public:
    explicit CQQLogin(QWidget* parent = nullptr);
    ~CQQLogin() override;

    bool OnInitDialog() override;
    void OnCloseButton() override;
    // Closing by the window manager (Alt+F4) ends page and frame as the close button does.
    void closeEvent(QCloseEvent* event) override;

    CQQHtml* m_page = nullptr;
    QString m_strUrl; // the sign-in address, handed to the page when it is made

protected:
    void OnOK() override;
    void OnCancel() override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlacePage();
};
