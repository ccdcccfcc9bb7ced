#pragma once
// The favourite dialog of a game window (Ctrl+D): saves the game page as an
// Internet shortcut in the user's Favorites folder under a name the user may
// edit. A plain system dialog, not skinned.
#include <QDialog>
#include <QString>

#include <cstdint>

class QLineEdit;

class CFavDlg : public QDialog {
    Q_OBJECT
public:
    // `owner` is the native window (of any process) the dialog belongs to; 0 for none.
    CFavDlg(const QString& name, const QString& url, std::uint64_t owner, QWidget* parent = nullptr);
    // Runs the dialog modally; the favourite is written when it ends with "收藏".
    int DoModal();

    QString m_strName; // the proposed name: the page title
    QString m_strUrl;  // the page address

protected:
    void accept() override; // "收藏"

private:
    QLineEdit* m_edit = nullptr;
    std::uint64_t m_owner = 0;
};
