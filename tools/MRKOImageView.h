#pragma once

#include "platform/LayerWidget.h"
#include "tools/LogoPointerTarget.h"

#include <QMatrix4x4>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class MRKOPointerRectView;
namespace platform {
class Popover;
class ShapeLayer;
struct Event;
} // namespace platform

/// The transparent hover rectangle over the logo: it tells the logo when the pointer comes in and opens a small
/// information popover 0.25 s later; clicks fall through to the logo.
class MRKOPointerRectView final : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kPopoverDelay = 0.25;
    static constexpr double kCloseDelay = 0.05;

    explicit MRKOPointerRectView(QWidget *parent = nullptr);
    ~MRKOPointerRectView() override;

    void setTarget(std::function<void()> action) { m_action = std::move(action); }
    void mouseEntered();
    void mouseExited();
    void preparePlaceholder();
    void performPopover();
    void performClosePopover() { closePopoverAnimated(false); }
    void closePopoverAnimated(bool animated);
    [[nodiscard]] platform::Popover *popoverInfo() const { return m_popover.get(); }
    [[nodiscard]] bool isMouseIn() const { return m_mouseIn; }
    /// The logo follows the pointer for it, since clicks and hover pass through this view.
    void setMouseIn(bool in);

private:
    std::unique_ptr<platform::Popover> m_popover;
    std::function<void()> m_action;
    bool m_mouseIn = false;
};

/// The first page's animated logo: the logo picture in front of a gradient seen through a rounded rectangle and
/// an arch, and five element pictures resting behind it. Resting → showing (0.8 s, after 0.6 s of hover) → shown
/// → hiding (0.8 s, 1.0 s after the pointer left, pointer ignored) → resting; a click on the hover rectangle while
/// shown switches the picture and shakes the elements for 0.7 s. Points, y up.
class MRKOImageView final : public platform::LayerWidget, public inkora::LogoPointerTarget
{
    Q_OBJECT
public:
    static constexpr double kShowDelay = 0.6; // seconds of hover before the elements come out
    static constexpr double kHideDelay = 1.0; // seconds after leaving before they go back
    static constexpr double kShakeDuration = 0.7;

    /// `size` in points: the page's size, as the logo shares the page's origin.
    explicit MRKOImageView(QWidget *parent = nullptr, QSize size = QSize(430, 500));
    ~MRKOImageView() override;

    /// The hover rectangle: (167, 245, 96, 108).
    [[nodiscard]] static QRectF pointerRect() { return inkora::kLogoPointerRect; }

    [[nodiscard]] bool isLogo() const { return m_logo; }
    /// Which of the two logo pictures shows.
    void setLogo(bool logo);
    [[nodiscard]] MRKOPointerRectView *pointerRectView() const { return m_pointerRectView; }
    /// Builds the hover rectangle's popover in advance, invisibly.
    void preparePonterRectView();

    void mouseEntered();
    void mouseExited();
    /// Hover seen by a view lying over the logo (the page's demo canvas): the pointer at a point of the logo's
    /// (Qt) coordinates, or gone.
    void pointerMovedTo(QPoint point);
    void pointerLeft();
    /// Runs the press until the left button goes up; a release inside the hover rectangle switches the picture.
    void mouseDown(const platform::Event &event);
    void logoMouseDown(const platform::Event &event) override { mouseDown(event); }
    void pointerRectViewMouseEntered();
    void shakeIfNeededChangeLogo(bool changeLogo);
    void performSelectorToShowElements();
    void showElements();
    void hideElements();

    [[nodiscard]] bool animating() const { return m_animating; }
    [[nodiscard]] bool elementsIsShown() const { return m_elementsIsShown; }
    [[nodiscard]] bool isShaking() const { return m_isShaking; }
    [[nodiscard]] const platform::LayerPtr &logoLayer() const { return m_layer2; }
    [[nodiscard]] const platform::LayerPtr &element(int i) const { return m_elements[size_t(i)]; }

protected:
    bool event(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setUpView();
    void addThirdLayer();
    void shake();
    void invokeMouseUpEvent(const platform::Event &event);
    void animationDidStop();
    [[nodiscard]] QPointF pointInView(const platform::Event &event) const;

    platform::LayerPtr m_layer2;
    std::array<platform::LayerPtr, 5> m_elements;
    std::array<QMatrix4x4, 5> m_elementTransforms;
    double m_duration = 0.8;
    std::shared_ptr<platform::ShapeLayer> m_strokeLayer;
    bool m_animating = false;
    bool m_elementsIsShown = false;
    bool m_fadeIn = false;
    bool m_isShaking = false;
    bool m_logo = false;
    bool m_mouseIn = false;
    QPointer<MRKOPointerRectView> m_pointerRectView; // child
};
