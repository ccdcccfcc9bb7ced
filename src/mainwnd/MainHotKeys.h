#pragma once
// The main window's three hot keys and its watch on the keyboard of every
// program: the boss key and the sound key act from anywhere, the window-switch
// key in the main window and its games. Where the keys of other programs cannot
// be seen, the boss and sound keys read as none.
#include "core/HotKey.h"
#include "ipc/Messages.h"

#include <QObject>

#include <memory>

class KeyboardHook;

class MainHotKeys : public QObject {
    Q_OBJECT
public:
    explicit MainHotKeys(QObject* parent = nullptr);
    ~MainHotKeys() override;

    // Starts watching the keys of every program, then reads the hot keys.
    void Start();
    void Stop();
    // Reads the three hot keys again.
    void Load();
    // The keys of other programs are seen.
    bool Watching() const;
    // The boss key that the menus name: the stored one, none when unwatched. Read
    // from the file each time, so that it names the key another launcher's
    // settings saved a moment ago.
    HotKey MenuBossKey() const;
    // A key-down (with the modifiers held) is the window-switch key.
    bool IsSwitchKey(int vk, int bits) const;
    // A key that a game window forwarded is the window-switch key, matched with the
    // modifiers of the moment it was pressed (the launcher's own keys never are).
    bool IsSwitchKey(const ipc::ForwardedKey& key) const;

signals:
    // The boss key or the sound key went down somewhere on the display.
    void bossKey();
    void soundKey();

private:
    void OnKeyDown(int vk, int bits);

    HotKeySet m_keys; // all (-1, -1) until loaded
    std::unique_ptr<KeyboardHook> m_hook;
};
