/*
 * A fixed-size panel holding one centred small button whose picture and action follow the snapshot
 * manager's collection view type: 1 takes a DazadUdiz, 2 removes every snapshot, any other value
 * takes a snapshot. `validateAddButton` sets the picture and description; `addSnapshot` reads the
 * type again at each click.
 */
#include "snapshots/MRKOAddSnapshotViewController.h"

#include "platform/Dispatch.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "snapshots/SnapshotsShell.h"
#include "tools/MRKOSmallButton.h"

namespace {

constexpr int kButtonSize = 17; // points

} // namespace

MRKOAddSnapshotViewController::MRKOAddSnapshotViewController(QWidget *parent) : QWidget(parent)
{
    resize(int(kWidth), 170);
    m_addButton = new MRKOSmallButton(QStringLiteral("CreateSnapshot"), this); // child
    // Centred in the 170-point height and moved two points right of the horizontal centre.
    m_addButton->setGeometry((int(kWidth) - kButtonSize) / 2 + 2, (height() - kButtonSize) / 2, kButtonSize,
                             kButtonSize);
    connect(m_addButton, &MRKOSmallButton::actionSent, this, &MRKOAddSnapshotViewController::addSnapshot);
    validateAddButton();
}

void MRKOAddSnapshotViewController::addSnapshot()
{
    MRKOSnapshotManager &manager = MRKOSnapshotManager::sharedSnapshotManager();
    const qint64 type = manager.collectionViewType();
    // Removing everything is done at once, on the click itself.
    if (type == 2) {
        manager.selectAll();
        manager.removeSelectedSnapshots();
        return;
    }
    // The click ends before the shot is taken.
    platform::DispatchQueue::main().async([type] {
        if (type == 1)
            inkora::snapshotsShell().takeADazadUdizWithEvent(nullptr);
        else
            inkora::snapshotsShell().takeASnapshotWithEvent(nullptr);
    });
}

void MRKOAddSnapshotViewController::validateAddButton()
{
    // Before the manager is made it is not asked, so it is not made here, and the button shows the
    // add-snapshot look.
    const qint64 type =
        MRKOSnapshotManager::isMade() ? MRKOSnapshotManager::sharedSnapshotManager().collectionViewType() : 0;
    if (type == 1) {
        m_addButton->setImageName(QStringLiteral("MRKOAddDazadUdizOval"));
        m_addButton->setDescIdentifier(QStringLiteral("CreateDazadUdiz"));
    } else if (type == 2) {
        m_addButton->setImageName(QStringLiteral("MRKODeleteAllOval"));
        m_addButton->setDescIdentifier(QStringLiteral("DeleteAllSnapshots"));
    } else {
        m_addButton->setImageName(QStringLiteral("MRKOAddOval"));
        m_addButton->setDescIdentifier(QStringLiteral("CreateSnapshot"));
    }
}
