// Where a colour goes: the next stroke, the text being edited or the statically selected drawing; rapid changes of
// one target, such as a drag across the colour wheel, make one undo step.
#include "canvas/CanvasColors.h"

#include "canvas/CanvasLayers.h"
#include "canvas/CanvasShell.h"
#include "canvas/CanvasText.h"
#include "canvas/CanvasUndo.h"
#include "canvas/HueWrap.h"
#include "canvas/MRKODraw.h"
#include "canvas/Overlay.h"
#include "canvas/StrokeState.h"
#include "foundation/NSColor+OnOffColor.h"
#include "foundation/NSEvent+MouseEvent.h"
#include "foundation/SharedUndo.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/LayerRecolour.h"
#include "objects/MRKOPill.h"
#include "objects/MRKOSelectedLayerControls.h"
#include "objects/MRKOTextPill.h"
#include "platform/Clock.h"
#include "platform/Services.h"
#include "tools/KVPopover.h"
#include "tools/MRKOColorType.h"
#include "tools/MRKOToolColor.h"
#include "tools/MRKOTools.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

namespace inkora {

namespace {

// Only the hue of the colour is kept; its saturation and brightness are read and dropped.
double hueOf(const inkora::SrgbColor &color)
{
    double hue = 0, saturation = 0, brightness = 0;
    inkora::srgbToHsb(color, &hue, &saturation, &brightness);
    return hue;
}

/// The custom colour goes to the popover, and from there to the tool bar; without a tool bar to the application.
void makeNewCustomColor(const inkora::SrgbColor &color)
{
    // The colour is set on the shared popover and read back from it, so the tool bar or the
    // application gets the colour the popover holds after the change.
    KVPopover &popover = KVPopover::sharedPopover();
    popover.setColor(color);
    inkora::CanvasShell &shell = inkora::canvasShell();
    // With an active tool bar the colour goes only there; the application's colour changes only
    // when there is no active tool bar.
    if (MRKOTools *toolBar = inkora::overlay().activeToolBar())
        toolBar->makeNewColor(popover.color());
    else
        shell.changeColor(popover.color());
}

} // namespace

CanvasColors::CanvasColors(MRKODraw &canvas, StrokeState &stroke, CanvasLayers &layers)
    : m_canvas(canvas), m_stroke(stroke), m_layers(layers)
{}

CanvasColors::ColorPair CanvasColors::rainbowPairWithHue(double hue)
{
    // Each hue is wrapped by one step of 1. NaN becomes 0, and with hue 0.95 the second colour's
    // hue of 1.05 becomes 0.05, so the two colours stay 0.1 apart around the wheel.
    const auto wrap = [](double h) {
        if (std::isnan(h))
            return 0.0;
        if (h < 0)
            return h + 1;
        if (h > 1)
            return h - 1;
        return h;
    };
    return {OnOffColor::rainbowColorWithHue(wrap(hue)), OnOffColor::rainbowColorWithHue(wrap(hue + 0.1))};
}

void CanvasColors::applyHue(double hue)
{
    // NaN becomes 0 and other values are clamped, so 1.3 becomes 1.0 and -0.2 becomes 0.
    hue = std::isnan(hue) ? 0.0 : std::clamp(hue, 0.0, 1.0);
    // On a rainbow canvas only the hue is stored and the colour ball redrawn; no custom colour is
    // made.
    if (m_canvas.colorType() == MRKOColorTypeRainbow) {
        MRKODraw::setHue(hue);
        m_canvas.updateColorBall();
        return;
    }
    // The tool colour keeps its saturation and brightness and takes the new hue, which is also
    // stored as the canvas hue.
    double unused = 0, saturation = 0, brightness = 0;
    inkora::srgbToHsb(MRKOToolColor::toolColor().color(), &unused, &saturation, &brightness);
    MRKODraw::setHue(hue);
    makeNewCustomColor(OnOffColor::rainbowColorWithHueSaturationBrightness(hue, saturation, brightness));
}

void CanvasColors::applyColor(const inkora::SrgbColor &color)
{
    if (!inkora::isFiniteColor(color))
        return;
    if (m_canvas.colorType() != MRKOColorTypeRainbow) {
        makeNewCustomColor(color);
        return;
    }
    // On a rainbow canvas only the colour's hue is stored; its saturation and brightness are
    // dropped.
    MRKODraw::setHue(hueOf(color));
    m_canvas.updateColorBall();
}

bool CanvasColors::shouldRegisterColorUndo(const void *target)
{
    const double now = platform::services().clock->now();
    // The double-click interval is given in milliseconds and is turned into seconds here, so 500
    // ms gives 0.5.
    const double interval = QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
    // A burst joins the step of its first change only while it stays on one drawing or text.
    const bool sameTarget = target == m_layers.colorEventTarget;
    // Date and target are written on every call, so the gap is measured from the previous change
    // and not from the first. With a 0.5 s interval, changes 0.3 s apart keep joining one step
    // however long the burst lasts, and a change 0.6 s after the last one starts a new step. The
    // initial date of -1e300 puts every first change far more than one interval back.
    const bool shouldRegister =
        !sameTarget || (!MouseEvent::isCurrentAppEventTypeDragging() && now - m_layers.colorEventDate >= interval);
    m_layers.colorEventDate = now;
    m_layers.colorEventTarget = target;
    return shouldRegister;
}

void CanvasColors::applyTextColor(const inkora::SrgbColor &color)
{
    if (!CanvasText::isTextEditing() || !inkora::isFiniteColor(color))
        return;
    // A custom canvas gives both text colours the colour itself; any other colour type gives the
    // rainbow pair of the colour's hue.
    const ColorPair pair =
        m_canvas.colorType() == MRKOColorTypeCustom ? ColorPair{color, color} : rainbowPairWithHue(hueOf(color));
    const platform::LayerPtr text = m_canvas.text().editedTextLayerHere();
    // The edited text layer is the undo target, so changes to one text join into one step and a
    // change to another text does not.
    const bool registerUndo = shouldRegisterColorUndo(text.get());
    m_canvas.text().applyColorsToEditedText(pair.first, pair.second, registerUndo);
    m_stroke.textHasEdited = true;
    inkora::postUpdateUndoRedo();
}

void CanvasColors::applyTextColorForceCustom(const inkora::SrgbColor &color)
{
    const qint64 type = m_canvas.colorType();
    // The colour type is custom only for this call, so the text takes the colour itself and not a
    // rainbow pair. The previous type is then restored.
    m_canvas.setColorType(MRKOColorTypeCustom);
    applyTextColor(color);
    m_canvas.setColorType(type);
}

void CanvasColors::applySelectedLayerColor(const inkora::SrgbColor &color)
{
    const platform::LayerPtr selected = m_canvas.staticSelectionLayer();
    if (!selected || !m_layers.selectedLayerControls || !inkora::isFiniteColor(color))
        return;
    // A text drawing is recoloured through the text editor. A text view is opened on it first when
    // no text is being edited, because applyTextColor acts only while editing.
    if (OpaqueContent::textPill(*selected)) {
        if (!CanvasText::isTextEditing())
            m_canvas.text().makeTextViewWithLayer(selected);
        applyTextColor(color);
        m_layers.selectedLayerControls->updateUI();
        return;
    }
    const qint64 mode = m_layers.selectedLayerControls->colorTypeAccordingRainbowMode();
    const std::shared_ptr<MRKOPill> pill = OpaqueContent::pill(*selected);
    const bool fromButton = m_layers.selectedLayerControls->actionFromColorButton();
    // Solid means both colours are equal. It holds in custom mode, and in rainbow mode when the
    // change came from the colour button on a drawing without a pill model; every other case takes
    // the rainbow pair.
    const bool solid = mode == MRKOColorTypeCustom || (fromButton && mode == MRKOColorTypeRainbow && !pill);
    const ColorPair pair = solid ? ColorPair{color, color} : rainbowPairWithHue(hueOf(color));
    const bool registerUndo = shouldRegisterColorUndo(selected.get());
    // A drawing with a pill model takes both colours; a drawing without one is recoloured through
    // the selection controls with the first colour only.
    if (pill)
        undoColor1Color2ForLayerInModeRegisterUndo(pair.first, pair.second, selected, mode, registerUndo);
    else
        m_layers.selectedLayerControls->undoColorInModeRegisterUndo(pair.first, mode, registerUndo);
    inkora::postUpdateUndoRedo();
}

void CanvasColors::undoColor1Color2ForLayerInModeRegisterUndo(const inkora::SrgbColor &color1,
                                                              const inkora::SrgbColor &color2,
                                                              const platform::LayerPtr &layer, qint64 colorType,
                                                              bool registerUndo)
{
    const std::shared_ptr<MRKOPill> current = layer ? OpaqueContent::pill(*layer) : nullptr;
    if (!current)
        return;
    // The reverse is registered before the change, with the current colours and type and with
    // registerUndo true, so undoing it registers the redo in turn.
    if (registerUndo) {
        const inkora::SrgbColor before1 = current->color1();
        const inkora::SrgbColor before2 = current->color2();
        const qint64 beforeType = qint64(current->colorType());
        m_canvas.undo().registerCanvasUndo(
            QStringLiteral("Change Layer Color"), [this, before1, before2, layer, beforeType] {
                undoColor1Color2ForLayerInModeRegisterUndo(before1, before2, layer, beforeType, true);
            });
    }
    // The pill is copied and the copy changed and set on the layer, instead of changing the
    // current model in place; the graphic is then rebuilt from the copy.
    const std::shared_ptr<MRKOPill> changed = current->copy();
    changed->setColor1(color1);
    changed->setColor2(color2);
    changed->setColorType(quint64(colorType));
    OpaqueContent::setPill(*layer, changed);
    OpaqueContent::updateGraphicLayer(*layer);
    // The selection controls show the new type and first colour only when this drawing is the
    // statically selected one.
    if (m_layers.selectedLayerControls && layer == m_canvas.staticSelectionLayer()) {
        m_layers.selectedLayerControls->setCurrentColorType(colorType);
        m_layers.selectedLayerControls->setCurrentColor(color1);
        m_layers.selectedLayerControls->updateUI();
    }
}

inkora::SrgbColor CanvasColors::currentTextColor() const
{
    // A default colour when no text is being edited or the edited layer has no text model.
    if (!CanvasText::isTextEditing())
        return {};
    const platform::LayerPtr text = m_canvas.text().editedTextLayerHere();
    const std::shared_ptr<MRKOTextPill> pill = text ? OpaqueContent::textPill(*text) : nullptr;
    return pill ? pill->color1() : inkora::SrgbColor();
}

} // namespace inkora
