/*
 * Creates, places, updates and removes the magnifier glass on the canvas. The glass needs a
 * magnify scale above 1 with magnifying turned on. makeMagnifyLayerIfNeeded builds the layers and
 * the MRKOMagnifyG helper, and insertMagnifyLayerDependingOnMethod places them by the magnify
 * method setting. updateMagnifyIfNeeded passes the flashlight circle to the helper or asks it to
 * remove the glass. It then clears the toggle flag, which toggle2xMagnifying sets for exactly one
 * such update.
 */
#include "canvas/CanvasShell.h"
#include "canvas/FlashlightSettings.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOMagnifyG.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/Transaction.h"

namespace {

bool s_magnifyTipShown = false; // the first-time tip shows once a run

} // namespace

bool MRKODraw::shouldUseMagnify() const
{
    return inkora::magnifyScale() > 1 && inkora::liveSettings().useMagnifying;
}

void MRKODraw::makeMagnifyLayerIfNeeded()
{
    if (m_magLayer || !shouldUseMagnify())
        return;
    // Only the first glass built in a run shows the tip and sets the ScreenRecordingAlert default.
    if (!s_magnifyTipShown) {
        s_magnifyTipShown = true;
        inkora::canvasShell().showMagnifyFlashlightToolTip();
        MRKOUtils::userDefaults().setBool(true, QStringLiteral("ScreenRecordingAlert"));
    }
    platform::TransactionScope transaction(true);
    m_magLayer = platform::Layer::create();
    m_magLayer->setFrame(bounds());
    m_magnifyGlassLayer = platform::Layer::create();
    m_magLayer->addSublayer(m_magnifyGlassLayer);
    m_magnifyG = std::make_unique<MRKOMagnifyG>(this);
    m_magnifyG->setMagLayer(m_magLayer);
    m_magnifyG->setMagnifyGlassLayer(m_magnifyGlassLayer);
    insertMagnifyLayerDependingOnMethod();
}

void MRKODraw::insertMagnifyLayerDependingOnMethod()
{
    if (!m_magLayer || !m_magnifyG)
        return;
    platform::TransactionScope transaction(true);
    switch (inkora::liveSettings().magnifyMethod) {
    case 2:
        // Above the drawings, below the shade: drawings inside the hole are hidden.
        m_magnifyG->orderOutMagnifyWindowIfNeeded();
        m_overlayRoot->insertSublayerBelow(m_magLayer, darkBack().get());
        break;
    case 1:
        // A window right above the overlay, captures include the drawings: they are magnified too.
        m_magnifyG->orderFrontMagnifyWindowIfNeeded();
        m_magnifyG->insertLayer(m_magLayer);
        break;
    case 0:
        // Below the drawings, which stay sharp on top.
        m_magnifyG->orderOutMagnifyWindowIfNeeded();
        m_backRoot->addSublayer(m_magLayer);
        break;
    default:
        m_magnifyG->orderOutMagnifyWindowIfNeeded();
        break; // other methods place no glass
    }
}

void MRKODraw::magnifyModeChanged()
{
    if (m_magnifyG)
        m_magnifyG->magnifyModeChanged();
    updateMagnifyIfNeeded();
}

void MRKODraw::updateMagnifyIfNeeded()
{
    makeMagnifyLayerIfNeeded();
    if (shouldUseMagnify()) {
        if (m_magnifyG) {
            m_magnifyG->setCirclePoint(m_circlePoint);
            m_magnifyG->setCircleRect(m_circleRect);
            m_magnifyG->updateMangifyWithToggleFlag(m_magnifyToggleFlag);
        }
    } else {
        removeMagnifyLayerIfNeeded();
    }
    // The flag is cleared on both paths, so it reaches the helper only in the single update that
    // follows a toggle.
    m_magnifyToggleFlag = false;
}

void MRKODraw::removeMagnifyLayerIfNeeded()
{
    if (!m_magLayer || !m_magnifyG)
        return;
    m_magnifyG->setCirclePoint(m_circlePoint);
    m_magnifyG->setCircleRect(m_circleRect);
    // Hands the circle and the toggle flag to the helper, which handles the removal; this method
    // drops no layers itself.
    m_magnifyG->removeIfNeededWithToggleFlag(m_magnifyToggleFlag);
}

// Detaches and drops both layers, then closes the helper's window, stops its updates and drops the
// helper, so the next makeMagnifyLayerIfNeeded starts fresh.
void MRKODraw::removeMagnifyLayer()
{
    {
        platform::TransactionScope transaction(true);
        if (m_magnifyGlassLayer)
            m_magnifyGlassLayer->removeFromSuperlayer();
        if (m_magLayer)
            m_magLayer->removeFromSuperlayer();
        m_magnifyGlassLayer.reset();
        m_magLayer.reset();
    }
    if (m_magnifyG) {
        m_magnifyG->orderOutMagnifyWindowIfNeeded();
        m_magnifyG->stopUpdates();
        m_magnifyG.reset();
    }
    m_magnifyToggleFlag = false;
}

bool MRKODraw::hasMagnifyGWithWidnow() const
{
    return hasMagnifyG() && m_magnifyG && m_magnifyG->hasActiveMagnifyWindow();
}

// Switches between the current scale and 1. At scale 3 it stores 3 as the toggle scale, also in
// the defaults, and sets 1; called again at 1, it restores 3. Returns false without a dark overlay
// or with magnifying off.
bool MRKODraw::toggle2xMagnifying()
{
    inkora::LiveSettings &live = inkora::liveSettings();
    if (!hasDarkOverlay() || !live.useMagnifying)
        return false;
    const double scale = inkora::magnifyScale();
    if (scale > 1) {
        live.magnifyToggleScale = scale;
        MRKOUtils::userDefaults().setDouble(scale, QStringLiteral("MagnifyToggleScale"));
        live.magnifyScale = 1;
    } else {
        live.magnifyScale = live.magnifyToggleScale;
    }
    // Marks the next magnifier update as a toggle, then saves and refreshes the flashlight.
    m_magnifyToggleFlag = true;
    saveAndUpdateFlashlight();
    return true;
}
