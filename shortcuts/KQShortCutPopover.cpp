/*
 * Shows a transient popover where the user records a new key combination for a label's shortcut,
 * then applies it through the shortcut registry. The popover holds one recording field and Ok and
 * Cancel buttons; a label is set before showing, and its shortcut is the live one that Ok changes.
 * Focus on the field starts recording in the shared editor, and any closing of the popover ends
 * it.
 */
#include "shortcuts/KQShortCutPopover.h"

#include "foundation/KQShortCut.h"
#include "shortcuts/KQShortCutMonitor.h"
#include "shortcuts/KQShortCutTextField.h"
#include "shortcuts/KQTextField.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QWidget>

namespace {

/// A rectangle of the content given in points with y up, in Qt's y-down widget coordinates.
QRect fromBottom(double x, double y, double width, double height)
{
    // Example: the field at y 43 with height 34 gets its top at kHeight - 77.
    return QRect(int(x), int(KQShortCutPopover::kHeight - y - height), int(width), int(height));
}

} // namespace

KQShortCutPopover &KQShortCutPopover::sharedPopover()
{
    // The popover is built once, on first call, and is parented to the application object, which
    // must exist by then.
    static KQShortCutPopover *const shared = [] {
        auto *popover = new KQShortCutPopover; // owned by the application object
        // The window must go while the widget machinery still stands, before the application's children do.
        qAddPostRoutine([] { sharedPopover().m_popover.reset(); });
        return popover;
    }();
    return *shared;
}

KQShortCutPopover::KQShortCutPopover()
    : QObject(QCoreApplication::instance()), m_popover(std::make_unique<platform::Popover>())
{
    auto content = std::make_unique<QWidget>();
    content->resize(int(kWidth), int(kHeight));
    m_shortCutField = new KQShortCutTextField(content.get());
    m_shortCutField->setGeometry(fromBottom(15, 43, 110, 34));
    m_okButton = new QPushButton(QStringLiteral("Ok"), content.get());
    m_okButton->setGeometry(fromBottom(85, 8, 40, 22));
    // With no focus on the buttons, a click leaves the keyboard with the recording field.
    m_okButton->setFocusPolicy(Qt::NoFocus);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), content.get());
    m_cancelButton->setGeometry(fromBottom(15, 8, 60, 22));
    m_cancelButton->setFocusPolicy(Qt::NoFocus);
    // Focus given to the content is forwarded to the field, so the popover taking the keyboard
    // starts recording.
    content->setFocusProxy(m_shortCutField);
    connect(m_okButton, &QPushButton::clicked, this, &KQShortCutPopover::okButtonAction);
    connect(m_cancelButton, &QPushButton::clicked, this, &KQShortCutPopover::cancelButtonAction);

    m_popover->setBehavior(platform::Popover::Transient);
    m_popover->setTakesKeyboardFocus(true);
    m_popover->setContentWidget(content.release());
    // However the popover closes, recording stops with it.
    connect(m_popover.get(), &platform::Popover::willClose, this, [this] {
        if (m_shortCutField)
            m_shortCutField->endEditing();
    });
}

KQShortCutPopover::~KQShortCutPopover() = default;

void KQShortCutPopover::setLabel(KQTextField *label)
{
    m_label = label;
    if (!m_shortCutField)
        return;
    // The label's tag sets how many symbols make a combination enough; without a label, the
    // default count is used.
    m_shortCutField->setSymbolsCount(label ? label->tag() : KQShortCutTextField::kDefaultSymbolsCount);
    // A combination recorded for an earlier field must not be applied to this one by "Ok" alone.
    m_shortCutField->setShortCut(nullptr);
    m_shortCutField->setStringValue(QString());
}

void KQShortCutPopover::okButtonAction()
{
    const std::shared_ptr<KQShortCut> recorded = m_shortCutField ? m_shortCutField->shortCut() : nullptr;
    KQTextField *label = m_label;
    const std::shared_ptr<KQShortCut> live = label ? label->shortCut() : nullptr;
    auto &monitor = KQShortCutMonitor::defaultMonitor();
    // The popover closes unchanged when nothing enough was recorded, the label has no shortcut, or
    // the combination is already bound. That includes the label's own current one, so recording
    // the same keys changes nothing.
    if (!recorded || !m_shortCutField->shortCutIsEnough() || !live ||
        monitor.alreadyHasShortCutWithKeyCode(recorded->keyCode(), recorded->modifierFlags())) {
        close();
        return;
    }
    // The order matters: disabling drops the old hot key, the update sets the new keys and
    // unbinds, and enabling finds the shortcut unbound and binds it at once. The rebind queued by
    // the update then finds it held and does nothing.
    monitor.disableShortCut(live);
    monitor.updateShortCutWithShortCut(live, *recorded);
    monitor.enableShortCut(live);
    label->setShortCut(live);
    label->saveShortCutToUserDefaultsIfNeeded();
    close();
}

void KQShortCutPopover::cancelButtonAction()
{
    close();
}

void KQShortCutPopover::showRelativeToRect(const QRectF &rect, QWidget *view, platform::RectEdge edge)
{
    m_popover->showRelativeToRect(rect, view, edge);
    // The field gets focus only when the popover actually appeared, and that focus starts
    // recording.
    if (m_shortCutField && m_popover->isShown())
        m_shortCutField->setFocus(Qt::PopupFocusReason);
}

void KQShortCutPopover::close()
{
    m_popover->close();
}

bool KQShortCutPopover::isShown() const
{
    return m_popover && m_popover->isShown();
}
