/*
 * Keeps one lazily made colour popover whose container holds the picker view, the extras view and
 * an optional opacity slider. The constructor wires these views to one another and hands the
 * container to the platform popover. `layoutViewController` sizes the container from
 * `m_wantsOpacity`, and `showRelativeToRect` lays it out again only when that flag differs from
 * the last layout. Picks reach the client through `didSelectColor`, which runs the action only
 * while the target lives; the close signals reset the per-client flags and tell the delegate.
 */
#include "tools/KVPopover.h"

#include "foundation/MRKOUtils.h"
#include "platform/Popover.h"
#include "tools/KVColorOpacityView.h"
#include "tools/KVPopoverExtrasController.h"

#include <QCoreApplication>
#include <QCursor>
#include <QWidget>

#include <utility>

namespace {

constexpr int kWidth = 246;        // points
constexpr int kPickerHeight = 246; // points
constexpr int kExtrasHeight = 48;  // points
constexpr int kOpacityHeight = 24; // points

KVPopover *s_shared = nullptr;

} // namespace

KVPopover &KVPopover::sharedPopover()
{
    // The static initialiser registers the post routine exactly once, so the popover is deleted
    // when the application object goes away, even after `resetShared` has made a new one.
    static const bool releasedAtExit = [] {
        qAddPostRoutine(&KVPopover::resetShared);
        return true;
    }();
    (void)releasedAtExit;
    if (!s_shared)
        s_shared = new KVPopover;
    return *s_shared;
}

void KVPopover::resetShared()
{
    // The pointer is cleared before the delete, so `existingPopover` returns null while the
    // destructor runs.
    delete std::exchange(s_shared, nullptr);
}

KVPopover *KVPopover::existingPopover()
{
    return s_shared;
}

KVPopover::KVPopover() : m_extras(std::make_unique<KVPopoverExtrasController>())
{
    m_popover.setBehavior(platform::Popover::SemiTransient);
    m_popover.setTakesKeyboardFocus(true);
    m_popover.setClosesOnAnchorPress(false); // its clients toggle it from their own press

    // The unique_ptr owns the container and its children until the popover takes it, so a throw
    // before that frees them.
    auto container = std::make_unique<QWidget>();
    m_container = container.get();
    m_pickerView = new KPColorPickerView(m_container); // child
    m_pickerView->setGeometry(0, 0, kWidth, kPickerHeight);

    KVPopoverExtrasView *extrasView = m_extras->view();
    extrasView->setParent(m_container); // now a child of the container
    m_pickerView->setExtrasController(m_extras.get());
    m_extras->setColorPickerView(m_pickerView);
    // Seeds the extras fields with the picker's starting colour.
    m_extras->setColor(m_pickerView->color());

    m_opacityContainer = new QWidget(m_container); // child
    m_opacityContainer->resize(kWidth, kOpacityHeight);
    m_opacityView = new KVColorOpacityView(m_opacityContainer); // child
    // y-up frame (10, 8, 226, 16) in the 24-point container.
    m_opacityView->setGeometry(10, kOpacityHeight - 8 - 16, 226, 16);
    m_opacityView->setPickerView(m_pickerView);

    // A provisional size of 246 × 294; `layoutViewController` sets the final size just after.
    m_container->resize(kWidth, kPickerHeight + kExtrasHeight);
    m_popover.setContentWidget(container.release()); // owned by the popover's window
    layoutViewController();
    m_pickerView->setDelegate(this);
    connect(&m_popover, &platform::Popover::willClose, this, &KVPopover::colorPopoverWillClose);
    // The callback runs only while the delegate QPointer is alive and a callback was given.
    connect(&m_popover, &platform::Popover::didClose, this, [this] {
        if (m_delegate && m_popoverDidClose)
            m_popoverDidClose();
    });
}

KVPopover::~KVPopover()
{
    // `m_extras` is destroyed before `m_popover`, which owns the picker view, so the picker's
    // pointers to this object and the extras are cleared first.
    m_pickerView->setDelegate(nullptr);
    m_pickerView->setExtrasController(nullptr);
    m_popover.close();
}

inkora::SrgbColor KVPopover::color() const
{
    return m_pickerView->color();
}

void KVPopover::setColor(const inkora::SrgbColor &color)
{
    // The source is set before the colour, so the picker treats the change as coming from the
    // program.
    m_pickerView->setColorSource(KPColorSourceProgram);
    m_pickerView->setColor(color);
}

inkora::SrgbColor KVPopover::opacityColor() const
{
    return m_wantsOpacity ? m_pickerView->opacityColor() : m_pickerView->color();
}

double KVPopover::opacity() const
{
    return m_wantsOpacity ? m_pickerView->opacity() : 1.0;
}

void KVPopover::setOpacity(double opacity)
{
    // Ignored without the slider, so callers call `setWantsOpacity(true)` first.
    if (!m_wantsOpacity)
        return;
    m_pickerView->setOpacity(opacity);
    m_pickerView->updateColorWithOpacity();
}

KPColorSource KVPopover::colorSource() const
{
    return m_pickerView->colorSource();
}

void KVPopover::setWantsOpacity(bool wants)
{
    m_wantsOpacity = wants;
    // Only detaches the slider from the picker; the layout changes at the next showing.
    m_pickerView->setOpacityView(wants ? m_opacityView : nullptr);
}

bool KVPopover::sendActionOnMouseUp() const
{
    return m_pickerView->sendActionOnMouseUp();
}

void KVPopover::setSendActionOnMouseUp(bool on)
{
    m_pickerView->setSendActionOnMouseUp(on);
}

void KVPopover::setDelegate(QObject *delegate, std::function<void()> popoverDidClose)
{
    m_delegate = delegate;
    m_popoverDidClose = std::move(popoverDidClose);
}

bool KVPopover::isPicker() const
{
    return m_pickerView->isPickerActive();
}

void KVPopover::killPicker()
{
    m_pickerView->killPickerWithCleaning();
}

void KVPopover::movePicker()
{
    m_pickerView->movePixWindow();
}

void KVPopover::activateColorPicker()
{
    m_pickerView->pickFromScreenButtonAction();
}

void KVPopover::closePopover()
{
    close();
}

void KVPopover::didSelectColor()
{
    if (m_target && m_action)
        m_action(*this);
}

bool KVPopover::shouldPreventWindowOrdering() const
{
    const QWidget *window = m_popover.window();
    // The top-level geometry and `QCursor::pos` are both in global screen coordinates.
    return window && window->isVisible() && window->geometry().contains(QCursor::pos());
}

void KVPopover::layoutViewController()
{
    // Recorded so `showRelativeToRect` can skip the layout when the flag is unchanged.
    m_layoutContainOpacity = m_wantsOpacity;
    // Worked: 246 + 48 + 24 = 318 with the slider, 294 without.
    const int height = kPickerHeight + kExtrasHeight + (m_wantsOpacity ? kOpacityHeight : 0);
    // Qt's coordinates: the wheel at the top, the fields at the bottom, the slider between them.
    m_pickerView->move(0, 0);
    m_opacityContainer->setVisible(m_wantsOpacity);
    if (m_wantsOpacity)
        m_opacityContainer->move(0, kPickerHeight);
    // The extras stay at the bottom: y = 318 - 48 = 270 with the slider, 246 without.
    m_extras->view()->setGeometry(0, height - kExtrasHeight, kWidth, kExtrasHeight);
    m_container->resize(kWidth, height);
    m_popover.setContentSize(QSizeF(kWidth, height));
}

void KVPopover::showRelativeToRect(const QRectF &rect, QWidget *view, platform::RectEdge edge)
{
    m_pickerView->updateCloseButton();
    if (m_wantsOpacity != m_layoutContainOpacity)
        layoutViewController();
    // A first-time tip would cover part of the wheel; the user has moved on from it.
    if (platform::Popover *tip = MRKOUtils::currentToolTipPopover())
        tip->close();
    // True only during the synchronous show, so code reached from inside it can see `opening()`.
    m_opening = true;
    m_popover.showRelativeToRect(rect, view, edge);
    m_pickerView->setFocus(Qt::PopupFocusReason);
    m_opening = false;
}

bool KVPopover::isShown() const
{
    return m_popover.isShown();
}

void KVPopover::close()
{
    m_popover.close();
}

bool KVPopover::closeForButton(const QObject *button)
{
    if (!isShown())
        return false;
    // A popover shown for another button is still closed, and false lets the caller reopen it for
    // itself.
    const bool itsOwn = target() == button;
    close();
    return itsOwn;
}

void KVPopover::colorPopoverWillClose()
{
    // These run on every close, so the next client starts with no slider and no mouse-up
    // reporting.
    setWantsOpacity(false);
    setSendActionOnMouseUp(false);
}
