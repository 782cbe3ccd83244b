#pragma once

#include "foundation/SrgbColor.h"
#include "platform/TouchBar.h"

#include <memory>

class MRKOButton;
class MRKOColorPickerTouchBar;
class MRKORainbowTouchBarItem;
class MRKOThicknessTouchBarItem;
class MRKOTools;

namespace inkora {

/// The touch strip that mirrors a tool bar while its panel has the keyboard. There is no such hardware here: the
/// strip is a model that follows the tool bar exactly and is never drawn. It is made when first asked for; its
/// items pass their actions to the tool bar, which shows its state on them through the `show` calls.
class ToolTouchBar final : public platform::TouchBarDelegate
{
public:
    explicit ToolTouchBar(MRKOTools &tools);
    ~ToolTouchBar() override;
    ToolTouchBar(const ToolTouchBar &) = delete;
    ToolTouchBar &operator=(const ToolTouchBar &) = delete;

    [[nodiscard]] platform::TouchBar *touchBar() { return m_host.touchBar(); }
    /// Drops the strip, closing its popover; it is made again when next asked for.
    void resetTouchBarIfAvailable() { m_host.drop(); }
    [[nodiscard]] int makeCount() const { return m_host.makeCount(); }
    std::shared_ptr<platform::TouchBarItem> makeItemForIdentifier(platform::TouchBar &bar,
                                                                  const QString &identifier) override;

    // The items' actions.
    void segmentedControlSelected(int segment);
    void segmentedTicknessSelected(int segment);
    void freezeButtonAction(int state);

    // The tool bar's state on the items that exist.
    void touchBarUpdateIconForBrushToolGroup();
    void touchBarUpdateIconForArrowToolGroup();
    void touchBarUpdateIconForRectangleToolGroup();
    /// The current tool colour on the wheel.
    void updateTouchBarColor();
    void showColorsInTouchBarIfNeeded();
    void showToolType(quint64 toolType);
    void showColorType(quint64 colorType);
    void showDissolveMode(quint64 mode);
    void showColor(const SrgbColor &color);
    void showThickness(quint64 thickness);
    void showRepeatEnabled(bool enabled);

private:
    [[nodiscard]] std::unique_ptr<platform::TouchBar> makeTouchBar();
    void touchBarUpdateIconForToolGroup(int segment, MRKOButton *button);

    MRKOTools &m_tools; // not owned; owns this
    platform::TouchBarHost m_host{[this] { return makeTouchBar(); }};
    // The strong items outlive a drop, the weak ones go with it.
    std::shared_ptr<platform::TouchBarItem> m_touchBarItem;
    std::shared_ptr<platform::TouchBarItem> m_colorGroupBarItem;
    std::weak_ptr<platform::TouchBarItem> m_toolsGroupTouchBar;
    std::shared_ptr<MRKOThicknessTouchBarItem> m_thicknessTouchBar;
    std::shared_ptr<MRKORainbowTouchBarItem> m_rainbowTouchBar;
    std::shared_ptr<MRKOColorPickerTouchBar> m_colorWheelTouchBar;
    std::weak_ptr<platform::TouchBarItem> m_freezeButton;
    std::weak_ptr<platform::TouchBarItem> m_repeatBarButton;
};

} // namespace inkora
