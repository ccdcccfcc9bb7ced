// The main window's hot-key settings dialog.
#include "mainwnd/KeyboardHook.h"
#include "mainwnd/Quillet3Dlg.h"
#include "mainwnd/SettingDlg.h"

void CQuillet3Dlg::ShowSettings() {
    // While a settings dialog is open, a second call raises and focuses it instead of opening
    // another.
    if (m_settingDlg) {
        m_settingDlg->raise();
        m_settingDlg->activateWindow();
        return;
    }
    CSettingDlg dlg(this);
    dlg.SetKeysUnwatched(!m_keyboardHook || !m_keyboardHook->IsInstalled());
    m_settingDlg = &dlg;
    dlg.exec();
}
