#pragma once

#include "canvas/MRKODraw.h"
#include "platform/NotificationCenter.h"

#include <QPointer>

#include <array>
#include <functional>
#include <limits>
#include <memory>

class MRKOTools;
namespace platform {
class TextLayer;
}

/// Told of the tool a demo canvas announces for its next stroke.
class MRKODrawToolInfo
{
public:
    virtual ~MRKODrawToolInfo() = default;
    virtual void nextTool(quint64 toolType) = 0;
};

/// A small canvas on which a new user tries the tools: every stroke uses a tool chosen for it, at random among
/// the tools not shown lately, or alternating within a group that the quick tour forces. The tool of the next
/// stroke is announced by its icon and name in the top-right corner. Thickness follows the owning tool bar.
class MRKODrawMan final : public MRKODraw
{
    Q_OBJECT
public:
    static constexpr quint64 kNoForcedTool = quint64(std::numeric_limits<qint64>::max());
    using RandomSource = std::function<quint32()>;

    /// `frame` in the superview's points (y up); `scale` the display's backing scale.
    MRKODrawMan(const QRectF &frame, double scale, QWidget *parent = nullptr);
    ~MRKODrawMan() override;

    /// The 32-bit random numbers of the tool choice; the system's generator unless a test gives its own.
    void setRandomSource(RandomSource source) { m_random = std::move(source); }

    [[nodiscard]] MRKOTools *toolsViewController() const;
    /// Follows this tool bar's thickness button (and no other's), taking its thickness now.
    void setToolsViewController(MRKOTools *toolBar);
    /// The logo that takes clicks on its hover rectangle outside the tour; a widget that is an
    /// `inkora::LogoPointerTarget`.
    [[nodiscard]] QWidget *imageView() const { return m_imageView; }
    void setImageView(QWidget *imageView) { m_imageView = imageView; }
    [[nodiscard]] MRKODrawToolInfo *drawToolInfo() const { return m_drawToolInfo; }
    void setDrawToolInfo(MRKODrawToolInfo *info) { m_drawToolInfo = info; }

    void updateThickness();
    /// Picks the tool of the next stroke.
    void updateNextTool();
    [[nodiscard]] bool isToolAlreadyShown(quint64 toolType) const;
    void addToolToArray(quint64 toolType);
    /// Shows the next tool's icon and name.
    void updateToolIcon();
    [[nodiscard]] quint64 nextTool() const { return m_nextTool; }
    [[nodiscard]] quint64 forceTool() const { return m_forceTool; }
    /// Pins a tool (or its group's alternation) and applies it at once.
    void setForceTool(quint64 toolType);
    /// Ends the pinning; the tool already announced still takes the next stroke.
    void resetForceTool() { m_forceTool = kNoForcedTool; }
    [[nodiscard]] qint64 startTool() const { return m_startTool; }
    /// The lowest type of the random choice; outside 0...7 counts as 0.
    void setStartTool(qint64 startTool);
    [[nodiscard]] bool tour() const { return m_tour; }
    void setTour(bool tour) { m_tour = tour; }
    [[nodiscard]] bool flashlight() const { return m_flashlight; }
    /// The overlay's flashlight during the tour: the ball hides while it is on where the overlay does not draw.
    void setFlashlight(bool flashlight);
    [[nodiscard]] double toolIconWidth() const { return m_toolIconWidth; }
    [[nodiscard]] const platform::LayerPtr &toolIcon() const { return m_toolIcon; }
    [[nodiscard]] const std::shared_ptr<platform::TextLayer> &toolText() const { return m_toolText; }

    [[nodiscard]] MRKODrawMan *drawMan() override { return this; }
    /// Whether the overlay canvas under the pointer draws; NO without one.
    [[nodiscard]] bool shouldDraw() const override;
    void mouseDown(const platform::Event &event) override;
    void rightMouseUp(const platform::Event &event) override;
    void mouseMoved(const platform::Event &event) override;
    void mouseEntered(const platform::Event &event) override;
    void mouseDraggedDuringDraw(const platform::Event &event) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    /// Gives the tool's name under the icon the width it needs.
    void fitToolText();
    void setUpDemo();
    /// The overlay canvas under the pointer, never this one.
    [[nodiscard]] MRKODraw *overlayCanvasUnderPointer() const;

    quint64 m_prevRectGroupTool = 0;
    quint64 m_prevArrowGroupTool = 0;
    quint64 m_nextThickness = 0;
    quint64 m_nextTool = 0;
    double m_toolIconWidth = 0;
    platform::LayerPtr m_toolIcon;
    std::shared_ptr<platform::TextLayer> m_toolText;
    std::array<quint64, 6> m_array{};
    qint64 m_index = 0;
    bool m_tour = false;
    bool m_flashlight = false;
    QPointer<MRKOTools> m_toolsViewController;
    QPointer<QWidget> m_imageView;
    quint64 m_forceTool = kNoForcedTool;
    qint64 m_startTool = 0;
    MRKODrawToolInfo *m_drawToolInfo = nullptr; // not owned
    RandomSource m_random;
    platform::ObserverToken m_thicknessObserver;
};
