#pragma once
// The sound switch of the main window: the caption's sound button and the sound
// key invert the state; the 400 ms tick sends it to the game tabs and only then
// gives the button the picture of the state.
#include <QImage>
#include <QObject>

class CBtnEx;

class SoundSwitch : public QObject {
    Q_OBJECT
public:
    SoundSwitch(CBtnEx* button, QObject* parent);

    // The game tabs' sound is off.
    bool Muted() const { return m_bMuted; }
    // The button's click and the sound key.
    void Toggle();
    // At the tick: the crossed loudspeaker while muted, the loudspeaker otherwise,
    // when the state differs from the picture shown.
    void OnTick();

private:
    CBtnEx* m_btn;
    bool m_bMuted = false;
    QImage m_soundOn, m_soundOff;
    bool m_bShownMuted = true; // differs from the state until the first tick
};
