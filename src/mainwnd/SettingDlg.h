#pragma once
// The hot-key settings dialog: three boxes in which the user records the boss,
// window-switch and sound keys by pressing them, saved into "Statistic.ini" with
// "确定"; every running launcher then reads the new keys.
#include "core/KeyRecording.h"
#include "skin/DlgEx.h"

#include <QRect>
#include <QString>
#include <array>
#include <optional>

class CBtnEx;
class CStaticEx;
class QLineEdit;

class CSettingDlg : public CDlgEx {
    Q_OBJECT
public:
    explicit CSettingDlg(QWidget* parent = nullptr);
    ~CSettingDlg() override;

    bool OnInitDialog() override;
    // Before it is shown: the keys of other programs cannot be watched here, so
    // the boss and sound boxes show "无", take no keys and say why.
    void SetKeysUnwatched(bool unwatched) { m_bKeysUnwatched = unwatched; }

    // The three group boxes: where they lie and their titles, in the order boss,
    // switch, sound.
    struct GroupBox {
        QRect rect;
        QString title;
    };
    static const std::array<GroupBox, 3>& GroupBoxes();
    // Their brush behind the title and the controls.
    static constexpr QColor kGroupBrush{231, 241, 247};

    // The boxes in the order boss, switch, sound, and the codes they recorded.
    std::array<QLineEdit*, 3> m_edits{};
    std::array<int, 3> m_nCodes{};
    std::array<CStaticEx*, 3> m_lblPrompts{};
    std::array<CStaticEx*, 3> m_lblExamples{};
    CBtnEx* m_btnOk = nullptr;
    CBtnEx* m_btnCancel = nullptr;

protected:
    // "确定": refuses equal texts with a message, else saves and tells every launcher.
    void OnOK() override;
    void PaintContent(QPainter& painter) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_bKeysUnwatched = false;
    std::optional<HotKeyBox> BoxOf(const QObject* widget) const;
};

// Posts UM_HOTKEYSCHANGED to the main window of every running launcher (at most
// ten); returns how many were told.
int PostHotKeysChanged();
