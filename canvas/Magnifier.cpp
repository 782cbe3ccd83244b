#include "canvas/Magnifier.h"

#include "canvas/CanvasLayers.h"
#include "canvas/CanvasShell.h"
#include "canvas/Flashlight.h"
#include "canvas/FlashlightSettings.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOMagnifyG.h"
#include "canvas/MRKOWindowController.h"
#include "canvas/Overlay.h"
#include "foundation/FirstTimeTips.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/Transaction.h"
#include "tools/MRKOSmallButton.h"
#include "tools/MRKOTools.h"

namespace inkora {

namespace {

bool s_magnifyTipShown = false; // the first-time tip shows once a run

/// The tip about the magnifier goes once no display magnifies any more. Checked later: the flashlight moving to
/// another display removes the old magnifier before it makes the new one.
void closeMagnifyTipOnceUnused()
{
    platform::DispatchQueue::main().async([] {
        for (const MRKOWindowController *controller : inkora::overlay().windowControllersArray()) {
            if (MRKODraw *canvas = controller->drawView(); canvas && canvas->magnifier().hasMagnifyG())
                return;
        }
        inkora::FirstTimeTips::shared().closeToolTipForKey(QStringLiteral("MagnifyFlashLightFirstTime"));
    });
}

} // namespace

Magnifier::Magnifier(MRKODraw &canvas, CanvasLayers &layers) : m_canvas(canvas), m_layers(layers) {}

Magnifier::~Magnifier() = default;

bool Magnifier::shouldUseMagnify() const
{
    return inkora::magnifyScale() > 1 && inkora::liveSettings().useMagnifying;
}

void Magnifier::showMagnifyFlashlightToolTip()
{
    // Above or below the whole tool bar: above the flashlight button it would cover the colour buttons, and beside
    // the bar it would stand where the pointer, and the glass around it, often are.
    MRKOUtils::magnifyFlashLightToolTipWithView(inkora::overlay().activeToolBar());
}

void Magnifier::makeMagnifyLayerIfNeeded()
{
    if (m_magLayer || !shouldUseMagnify())
        return;
    if (!s_magnifyTipShown) {
        s_magnifyTipShown = true;
        showMagnifyFlashlightToolTip();
        MRKOUtils::userDefaults().setBool(true, QStringLiteral("ScreenRecordingAlert"));
    }
    platform::TransactionScope transaction(true);
    m_magLayer = platform::Layer::create();
    m_magLayer->setFrame(m_canvas.bounds());
    m_magnifyGlassLayer = platform::Layer::create();
    m_magLayer->addSublayer(m_magnifyGlassLayer);
    m_magnifyG = std::make_unique<MRKOMagnifyG>(&m_canvas);
    m_magnifyG->setMagLayer(m_magLayer);
    m_magnifyG->setMagnifyGlassLayer(m_magnifyGlassLayer);
    insertMagnifyLayerDependingOnMethod();
}

void Magnifier::insertMagnifyLayerDependingOnMethod()
{
    if (!m_magLayer || !m_magnifyG)
        return;
    platform::TransactionScope transaction(true);
    switch (inkora::liveSettings().magnifyMethod) {
    case 2:
        // Above the drawings, below the shade: drawings inside the hole are hidden.
        m_magnifyG->orderOutMagnifyWindowIfNeeded();
        m_layers.overlayRoot->insertSublayerBelow(m_magLayer, m_canvas.flashlight().darkBack().get());
        break;
    case 1:
        // A window right above the overlay, captures include the drawings: they are magnified too.
        m_magnifyG->orderFrontMagnifyWindowIfNeeded();
        m_magnifyG->insertLayer(m_magLayer);
        break;
    case 0:
        // Below the drawings, which stay sharp on top.
        m_magnifyG->orderOutMagnifyWindowIfNeeded();
        m_layers.backRoot->addSublayer(m_magLayer);
        break;
    default:
        m_magnifyG->orderOutMagnifyWindowIfNeeded();
        break; // other methods place no glass
    }
}

void Magnifier::magnifyModeChanged()
{
    if (m_magnifyG)
        m_magnifyG->magnifyModeChanged();
    updateMagnifyIfNeeded();
}

void Magnifier::updateMagnifyIfNeeded()
{
    makeMagnifyLayerIfNeeded();
    if (shouldUseMagnify()) {
        if (m_magnifyG) {
            m_magnifyG->setCirclePoint(m_layers.circlePoint);
            m_magnifyG->setCircleRect(m_layers.circleRect);
            m_magnifyG->updateMangifyWithToggleFlag(m_layers.magnifyToggleFlag);
        }
    } else {
        removeMagnifyLayerIfNeeded();
    }
    m_layers.magnifyToggleFlag = false;
}

void Magnifier::removeMagnifyLayerIfNeeded()
{
    if (!m_magLayer || !m_magnifyG)
        return;
    m_magnifyG->setCirclePoint(m_layers.circlePoint);
    m_magnifyG->setCircleRect(m_layers.circleRect);
    m_magnifyG->removeIfNeededWithToggleFlag(m_layers.magnifyToggleFlag);
}

void Magnifier::removeMagnifyLayer()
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
    m_layers.magnifyToggleFlag = false;
    closeMagnifyTipOnceUnused();
}

bool Magnifier::hasMagnifyGWithWidnow() const
{
    return hasMagnifyG() && m_magnifyG && m_magnifyG->hasActiveMagnifyWindow();
}

bool Magnifier::toggle2xMagnifying()
{
    inkora::LiveSettings &live = inkora::liveSettings();
    if (!m_canvas.flashlight().hasDarkOverlay() || !live.useMagnifying)
        return false;
    const double scale = inkora::magnifyScale();
    if (scale > 1) {
        live.magnifyToggleScale = scale;
        MRKOUtils::userDefaults().setDouble(scale, QStringLiteral("MagnifyToggleScale"));
        live.magnifyScale = 1;
    } else {
        live.magnifyScale = live.magnifyToggleScale;
    }
    m_layers.magnifyToggleFlag = true;
    m_canvas.flashlight().saveAndUpdateFlashlight();
    return true;
}

} // namespace inkora
