#pragma once
#include "skin/DlgEx.h"
#include "skin/DlgResult.h"

#include <QImage>
#include <QString>

class QLineEdit;
class QWidget;

// The launcher's message box: a skinned dialog titled "6182Orvane" (unless given
// another title) that sizes itself to its message (lines left-aligned, centred as
// a block) and shows "是"/"否" (type 4), "确定"/"取消" (type 1) or one "确定" (any
// other type); on request a one-line text field under the message. It stays
// above every other window and takes the focus when it shows. Enter and Esc do
// nothing; closing the box gives IDCANCEL.
class CMessageBox : public CDlgEx {
    Q_OBJECT
public:
    static constexpr int IDYES = 6;
    static constexpr int IDNO = 7;
    static constexpr int kFirstButtonId = 5000;
    static constexpr int kSecondButtonId = 5001;

    explicit CMessageBox(QWidget* parent = nullptr);
    ~CMessageBox() override;

    // Type, message and images; must come before the box is shown. A null button
    // strip gives a text-only button of the usual size.
    void SetContent(int type, const QString& text, const QImage& skin, const QImage& close,
                    const QImage& first, const QImage& second);
    // The same with the launcher's own images (skin 131, close 132, buttons 133).
    void SetContent(int type, const QString& text);
    // Both after SetContent and before the box is shown.
    void SetBoxTitle(const QString& title);
    // A text field under the message, holding `text` and taking the keyboard.
    void SetInput(const QString& text);
    // What the text field holds; empty without one.
    QString InputText() const;
    bool OnInitDialog() override;

    // The result a button command ends the box with.
    static int ResultFor(int type, int commandId);

    CBtnEx* m_btnOk = nullptr;
    CBtnEx* m_btnCancel = nullptr;
    QLineEdit* m_editInput = nullptr; // exists once a box with a text field is shown

protected:
    void OnOK() override;
    void OnCancel() override;
    void PaintContent(QPainter& painter) override;
    void showEvent(QShowEvent* event) override;

private:
    CBtnEx* MakeButton(int id, const QImage& strip, const QRect& rect, const QString& label);
    void PlaceOverOwner();

    QImage m_hbmSkin;
    QImage m_hbmClose;
    QImage m_hbmOk;
    QImage m_hbmCancel;
    QString m_strText;
    QString m_strTitle;
    int m_nType = 0;
    int m_nLines = 1;
    bool m_bInput = false;
    QString m_strInput;
    QColor m_clrText = Qt::black;
};

// Every message and question of the launcher: YesNo answers Yes or No, OkCancel
// Ok or Cancel, Ok one button (Ok); closing the box gives Cancel. Blocks in a
// modal loop until the box closes.
DlgResult AppMessageBox(QWidget* owner, MsgBoxType type, const QString& text);
