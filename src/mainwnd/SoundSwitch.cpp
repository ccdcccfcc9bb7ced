/*
 * Keeps the mute flag apart from the button's picture: Toggle flips only the flag, and OnTick
 * repaints the button when the two differ.
 */
#include "mainwnd/SoundSwitch.h"

#include "mainwnd/Log.h"
#include "skin/BtnEx.h"
#include "skin/SkinImage.h"

SoundSwitch::SoundSwitch(CBtnEx* button, QObject* parent)
    : QObject(parent), m_btn(button), m_soundOn(LoadSkinImage(149)), m_soundOff(LoadSkinImage(148)) {
    m_btn->SetImage(m_soundOn, true);
    connect(m_btn, &QAbstractButton::clicked, this, &SoundSwitch::Toggle);
}

void SoundSwitch::Toggle() {
    m_bMuted = !m_bMuted;
    qCDebug(lcMainWnd) << "sound" << (m_bMuted ? "muted" : "on");
}

void SoundSwitch::OnTick() {
    // Unchanged since the last tick: no repaint.
    if (m_bMuted == m_bShownMuted) return;
    m_bShownMuted = m_bMuted;
    m_btn->SetImage(m_bMuted ? m_soundOff : m_soundOn, true);
    m_btn->update();
}
