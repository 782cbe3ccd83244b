#pragma once

#include "app/KYSocialButton.h"
#include "platform/Dispatch.h"
#include "platform/LayerWidget.h"

#include <QPainterPath>
#include <QPointer>

#include <memory>

namespace inkora {
class QuickTourFading;
} // namespace inkora
namespace platform {
class ShapeLayer;
class TextLayer;
} // namespace platform

/// The quick tour's picture: a dark veil over the display with an elliptical hole that moves, animated, onto the
/// control being explained, a large title and a description over the veil, and Next and Skip buttons near the
/// lower right corner. Points, y up.
class MRKOQuickTourView final : public platform::LayerWidget
{
    Q_OBJECT
public:
    static constexpr double kHoleDuration = 0.25;  // seconds of a hole move
    static constexpr double kFadeInDuration = 0.5; // seconds

    /// `frame` in the parent's points (y up).
    MRKOQuickTourView(const QRectF &frame, QWidget *parent = nullptr);
    ~MRKOQuickTourView() override;

    /// Moves the hole to the circle of radius `radius` about (x, y); animated when asked and a hole exists.
    void showCircleAtPoint(double x, double y, double radius, bool animated);
    /// The same with the ellipse inscribed in the rectangle.
    void showCircleWithRect(const QRectF &rect, bool animated);
    void showText(const QString &text, const QString &description);
    /// Right-aligns both texts near the right edge, for the rest of the tour.
    void snapTextToRightEdge();
    /// Hides Skip; Next shows the closing picture and ends the tour when pressed.
    void makeEndingPage();

    [[nodiscard]] KYSocialButton *nextButton() const { return m_nextButton; }
    [[nodiscard]] KYSocialButton *skipButton() const { return m_skipButton; }
    [[nodiscard]] const platform::LayerPtr &container() const { return m_container; }
    [[nodiscard]] const platform::LayerPtr &darkBack() const { return m_darkBack; }
    [[nodiscard]] const std::shared_ptr<platform::ShapeLayer> &circleLayer() const { return m_circleLayer; }
    [[nodiscard]] const std::shared_ptr<platform::TextLayer> &textLayer() const { return m_textLayer; }
    [[nodiscard]] const std::shared_ptr<platform::TextLayer> &descriptionLayer() const { return m_descriptionLayer; }
    [[nodiscard]] const QPainterPath &currentPath() const { return m_currentPath; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setUpView();
    /// Places the title above the description, each as high as its text needs: a title of two lines grows upwards,
    /// a long description downwards, and one too long for the display gets a smaller font.
    void layOutTexts();
    void setHolePath(const QPainterPath &hole, bool animated);
    void stepHoleMove();
    void stopHoleMove();
    [[nodiscard]] QRectF bounds() const { return QRectF(0, 0, width(), height()); }

    platform::LayerPtr m_container;
    platform::LayerPtr m_darkBack;
    std::shared_ptr<platform::ShapeLayer> m_circleLayer;
    std::shared_ptr<platform::TextLayer> m_textLayer;
    std::shared_ptr<platform::TextLayer> m_descriptionLayer;
    QPainterPath m_currentPath;  // where the hole is or moves to
    QPainterPath m_holeMoveFrom; // where the hole was when the move began
    double m_holeMoveBegin = 0;
    platform::RunLoop::TimerId m_holeMove = 0;
    QPointer<KYSocialButton> m_nextButton; // child
    QPointer<KYSocialButton> m_skipButton; // child
    std::unique_ptr<inkora::QuickTourFading> m_fading;
};
