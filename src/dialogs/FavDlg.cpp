/*
 * Builds and runs the favourite dialog. The constructor puts an icon, the prompt, a name box and
 * the 收藏/取消 buttons into a fixed-size grid, with the name box preset to the page title. DoModal
 * may first tie the dialog to a native owner from another process, then runs it with exec. accept
 * closes the dialog and only then writes the shortcut through SaveFavorite, logging any outcome
 * other than Written.
 */
#include "dialogs/FavDlg.h"

#include "dialogs/FavoriteFile.h"
#include "dialogs/Log.h"
#include "skin/SkinImage.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>

CFavDlg::CFavDlg(const QString& name, const QString& url, std::uint64_t owner, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_strName(name), m_strUrl(url), m_owner(owner) {
    setWindowTitle(QStringLiteral("添加收藏"));
    InitSkinResources();
    const QPixmap icon(QStringLiteral(":/icon/128.png"));
    setWindowIcon(QIcon(icon));

    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(icon.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto* text = new QLabel(QStringLiteral("将该游戏添加到本地收藏夹，可通过IE直接打开游戏页"), this);
    auto* label = new QLabel(QStringLiteral("收藏名称："), this);
    m_edit = new QLineEdit(this);
    // The box counts UTF-16 units, as WriteFavorite's name check does, so a typed name never fails
    // that check. The path and byte limits can still reject it.
    m_edit->setMaxLength(static_cast<int>(kFavoriteNameMax));
    m_edit->setText(m_strName);
    // The cursor goes to the start, so a title longer than the box shows its beginning.
    m_edit->setCursorPosition(0);
    label->setBuddy(m_edit);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("收藏"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(iconLabel, 0, 0, Qt::AlignTop);
    grid->addWidget(text, 0, 1, 1, 2);
    grid->addWidget(label, 1, 1);
    grid->addWidget(m_edit, 1, 2);
    grid->addWidget(buttons, 2, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    // The dialog takes the size its content needs and cannot be resized.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

int CFavDlg::DoModal() {
    if (m_owner) {
        // Kept above its owner and placed over it by the window manager, though
        // the owner belongs to another process.
        winId();
        if (QWindow* w = windowHandle()) w->setTransientParent(QWindow::fromWinId(static_cast<WId>(m_owner)));
    }
    return exec();
}

void CFavDlg::accept() {
    // exec already returns Accepted before the write. A failed write is only logged, and the user
    // is not told.
    QDialog::accept();
    // toStdString gives UTF-8, the encoding FavoriteText and the file name are built from.
    const FavoriteOutcome outcome = SaveFavorite(m_edit->text().toStdString(), m_strUrl.toStdString());
    if (outcome != FavoriteOutcome::Written)
        qCWarning(lcDialogs) << "favourite" << m_edit->text() << "not written:" << static_cast<int>(outcome);
}
