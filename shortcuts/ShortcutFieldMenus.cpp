/*
 * Builds and shows a recorder field's shortcut menu, opened by a right click or, after a short
 * delay, from the dropdown button. Its items depend on the field's shortcut and the clipboard.
 * Copy and remove appear only when the shortcut has a key, and restore only when it is not the
 * default. A clipboard shortcut offers a swap with the field already holding it, or else an
 * assignment. Function keys and single keys come in submenus with taken keys disabled. Each item
 * calls back into the field, and the highlight and modifier state are refreshed after the menu
 * closes.
 */
#include "shortcuts/ShortcutFieldMenus.h"

#include "platform/Dispatch.h"
#include "shortcuts/KQShortCut.h"
#include "shortcuts/KQShortCutMonitor.h"
#include "shortcuts/KQTextField.h"
#include "shortcuts/KeyNames.h"
#include "shortcuts/ShortcutFieldColours.h"
#include "shortcuts/ShortcutsShell.h"
#include "shortcuts/ShortcutsTextFields.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QToolButton>

namespace inkora {

ShortcutFieldMenus::ShortcutFieldMenus(KQTextField &field) : m_field(field) {}

ShortcutFieldMenus::~ShortcutFieldMenus() = default;

// Reads the field's own string type from the clipboard; no data or no such format gives null.
std::shared_ptr<KQShortCut> ShortcutFieldMenus::pastedShortCut()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    const QLatin1String type(KQTextField::kStringPasteboardType);
    if (!data || !data->hasFormat(type))
        return nullptr;
    return KQShortCut::shortcutObjectWithString(QString::fromUtf8(data->data(type)));
}

std::unique_ptr<QMenu> ShortcutFieldMenus::menuForEvent()
{
    KQTextField *field = &m_field;
    auto menu = std::make_unique<QMenu>();
    menu->setTitle(QStringLiteral("Shortcut Menu"));
    // May be null; each use below checks for that, and hasKey treats null as having no key.
    const std::shared_ptr<KQShortCut> live = field->shortCut();

    QObject::connect(menu->addAction(QStringLiteral("Edit Shortcut...")), &QAction::triggered, field,
                     &KQTextField::editShortCut);
    menu->addSeparator();
    if (shortcutfield::hasKey(live))
        QObject::connect(menu->addAction(QStringLiteral("Copy Shortcut")), &QAction::triggered, field,
                         &KQTextField::copyShortCut);

    const std::shared_ptr<KQShortCut> pasted = pastedShortCut();
    // Offered only when the clipboard holds a shortcut that differs from the field's own.
    if (pasted && live && !pasted->isEqual(*live)) {
        // When some shortcut is already equivalent, the only offer is a swap with its field. The
        // holder is matched by pointer against the fields' shortcuts, so a holder that belongs to
        // no field adds nothing.
        if (const auto holder = KQShortCutMonitor::defaultMonitor().equivalentShortCut(*pasted)) {
            const QList<KQTextField *> fields = shortcutsTextFields();
            qsizetype index = -1;
            for (qsizetype i = 0; i < fields.size() && index < 0; ++i) {
                if (fields.at(i)->shortCut() == holder)
                    index = i;
            }
            if (index >= 0) {
                const QString hint = holder->basicHint();
                // A hint of "Undo" gives "Swap for Undo Shortcut"; an empty hint gives plain
                // "Swap".
                QAction *swap = menu->addAction(hint.isEmpty() ? QStringLiteral("Swap")
                                                               : QStringLiteral("Swap for %1 Shortcut").arg(hint));
                swap->setData(qint64(index));
                // The index is captured by value: swapShortCut gets the holder's position in the
                // field list as it was when the menu was built.
                QObject::connect(swap, &QAction::triggered, field, [field, index] { field->swapShortCut(index); });
            }
        } else {
            QAction *assign = menu->addAction(QStringLiteral("Assign %1 Shortcut").arg(pasted->basicHint()));
            // The pasted shortcut is captured by shared pointer, so it stays alive as long as the
            // action does.
            QObject::connect(assign, &QAction::triggered, field, [field, pasted] { field->assignShortcut(pasted); });
        }
    }

    QMenu *functionKeys = assignFunctionKeyMenu().release();
    // The submenu's window flags are passed along so it still shows as a popup while being deleted
    // with the menu.
    functionKeys->setParent(menu.get(), functionKeys->windowFlags()); // owned by the menu
    functionKeys->menuAction()->setText(QStringLiteral("Assign Function Key"));
    menu->addMenu(functionKeys);
    QMenu *singleKeys = assignSingleKeyMenu().release();
    singleKeys->setParent(menu.get(), singleKeys->windowFlags()); // owned by the menu
    singleKeys->menuAction()->setText(QStringLiteral("Assign Signle Key"));
    menu->addMenu(singleKeys);
    menu->addSeparator();

    // A null shortcut counts as enabled, so the item then reads "Disable Shortcut".
    const bool disabled = live && live->disabled();
    QObject::connect(menu->addAction(disabled ? QStringLiteral("Enable Shortcut") : QStringLiteral("Disable Shortcut")),
                     &QAction::triggered, field, &KQTextField::enableToggleShortcut);
    if (live && !live->isDefault())
        QObject::connect(menu->addAction(QStringLiteral("Restore Shortcut")), &QAction::triggered, field,
                         &KQTextField::restoreShortcut);
    menu->addSeparator();
    if (shortcutfield::hasKey(live))
        QObject::connect(menu->addAction(QStringLiteral("Remove Shortcut")), &QAction::triggered, field,
                         &KQTextField::removeShortCut);
    return menu;
}

std::unique_ptr<QMenu> ShortcutFieldMenus::assignFunctionKeyMenu()
{
    KQTextField *field = &m_field;
    auto menu = std::make_unique<QMenu>(QStringLiteral("Assign Function"));
    const auto &monitor = KQShortCutMonitor::defaultMonitor();
    for (const quint16 keyCode : functionKeyCodes()) {
        // Taken keys stay listed but are disabled, and their titles are marked.
        const bool assigned = monitor.alreadyHasShortCutWithKeyCode(keyCode, 0);
        const QString name = functionKeyNames().value(keyCode);
        QAction *item = menu->addAction(assigned ? name + QStringLiteral(" (Assigned)") : name);
        item->setData(keyCode);
        item->setEnabled(!assigned);
        QObject::connect(item, &QAction::triggered, field, [field, keyCode] { field->assignFunction(keyCode); });
    }
    return menu;
}

std::unique_ptr<QMenu> ShortcutFieldMenus::assignSingleKeyMenu()
{
    KQTextField *field = &m_field;
    auto menu = std::make_unique<QMenu>(QStringLiteral("Assign Single"));
    const auto &monitor = KQShortCutMonitor::defaultMonitor();
    for (const quint16 keyCode : singleSpecialKeyCodes()) {
        const bool assigned = monitor.alreadyHasShortCutWithKeyCode(keyCode, 0);
        const QString symbol = keyCodeSymbolString(keyCode);
        // A symbol matching the name, ignoring case, gives the symbol and one space; otherwise the
        // symbol, two spaces, the name and a space.
        const QString name = singleKeyNames().value(keyCode);
        // The name is left out where it reads as the symbol does.
        QString title = symbol.compare(name, Qt::CaseInsensitive) == 0 ? symbol + QLatin1Char(' ')
                                                                       : QStringLiteral("%1  %2 ").arg(symbol, name);
        if (assigned)
            title += QStringLiteral(" (Assigned)");
        QAction *item = menu->addAction(title);
        item->setData(keyCode);
        item->setEnabled(!assigned);
        // Single keys go through assignFunction too, with the chosen key code.
        QObject::connect(item, &QAction::triggered, field, [field, keyCode] { field->assignFunction(keyCode); });
    }
    return menu;
}

void ShortcutFieldMenus::showMenu(std::unique_ptr<QMenu> menu, const QPoint &globalPosition)
{
    // Only one menu is kept at a time; the new one replaces it.
    if (m_menu)
        m_menu.release()->deleteLater(); // may still be delivering its last action
    m_menu = std::move(menu);
    // The connection has the field as its context, so it ends when the field does.
    QObject::connect(m_menu.get(), &QMenu::aboutToHide, &m_field, [this] { menuDidClose(); });
    m_menu->popup(globalPosition);
}

void ShortcutFieldMenus::menuDidClose()
{
    // After the item's action, which Qt delivers once the menu is hidden.
    platform::DispatchQueue::main().async([field = QPointer<KQTextField>(&m_field)] {
        // The field may be gone by the time the queued call runs, hence the guarded pointer.
        if (!field)
            return;
        field->updateHighlightIfNeeded();
        shortcutsShell().handleFlagsChangedWithCurrentEvent();
    });
}

void ShortcutFieldMenus::dropdownMenuAction()
{
    // The menu opens only once kMenuDelay has passed, in a call keyed by the field and the name
    // "dropdownMenu".
    platform::RunLoop::main().performAfterDelay(
        &m_field, QStringLiteral("dropdownMenu"), KQTextField::kMenuDelay, [this] {
            // Just below the button's lower-left corner.
            QToolButton *button = m_field.dropdownButton();
            // A button 20 high gives a point 3 left of its left edge and 22 below its top.
            const QPoint at = button->mapToGlobal(QPoint(-3, button->height() + 2));
            showMenu(menuForEvent(), at);
        });
}

void ShortcutFieldMenus::contextMenuEvent(QContextMenuEvent &event)
{
    showMenu(menuForEvent(), event.globalPos());
    event.accept();
}

} // namespace inkora
