#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

namespace platform {
struct Event;
}

/// A row of five-pointed stars that the user sets by clicking or dragging, with optional half stars or an exact
/// fractional fill. Values outside [minimum, maximum] are refused and leave the stored value. Layout in points with
/// y up, stars laid out from the view's origin.
class MRKORatingView final : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kStarSide = 44; // points, the height of the control and the width of a star

    explicit MRKORatingView(QWidget *parent = nullptr);

    /// At least 0.
    [[nodiscard]] double minimumValue() const;
    void setMinimumValue(double minimumValue);
    /// The number of stars: the larger of the stored maximum and the stored minimum.
    [[nodiscard]] quint64 maximumValue() const;
    void setMaximumValue(quint64 maximumValue);
    /// The stored value clamped into the stored limits.
    [[nodiscard]] double value() const;
    [[nodiscard]] int iValue() const;
    /// Same as `setValueSendValueChangedAction(value, false)`: programmatic changes send the action too.
    void setValue(double value);
    /// Stores a value that differs and lies within the limits, then sends the action and redraws. Observers hear
    /// valueWillChange and valueDidChange around every attempt, also a refused one.
    void setValueSendValueChangedAction(double value, bool sendAction);
    /// Points between stars, never below 0.
    [[nodiscard]] double spacing() const { return m_spacing; }
    void setSpacing(double spacing);
    [[nodiscard]] bool allowsHalfStars() const { return m_allowsHalfStars; }
    void setAllowsHalfStars(bool allows);
    /// Meaningful only with half stars: the value follows the pointer exactly.
    [[nodiscard]] bool accurateHalfStars() const { return m_accurateHalfStars; }
    void setAccurateHalfStars(bool accurate);
    [[nodiscard]] bool shouldBecomeFirstResponder() const { return m_shouldBecomeFirstResponder; }
    void setShouldBecomeFirstResponder(bool should);
    [[nodiscard]] const QColor &tintColor() const { return m_tintColor; }
    /// Stored without a redraw.
    void setTintColor(const QColor &color) { m_tintColor = color; }
    /// Image stars are declared but never drawn; both the empty and the filled image select that path.
    [[nodiscard]] bool shouldUseImages() const;
    void setEmptyStarImage(const QImage &image);
    void setHalfStarImage(const QImage &image);
    void setFilledStarImage(const QImage &image);
    [[nodiscard]] bool isContinuous() const { return m_continuous; }

    /// width = maximum × 44 + (maximum − 1) × spacing, height 44.
    [[nodiscard]] QSize sizeHint() const override;

    /// Runs the press: takes drags and the release (mask 68) from the event queue until the button goes up, each
    /// setting the value where the pointer is.
    void mouseDown(const platform::Event &event);
    /// The value of a pointer position given in the control's points.
    [[nodiscard]] double valueForLocation(double x) const;

signals:
    /// The action: every accepted change.
    void actionSent(MRKORatingView *sender);
    void valueWillChange();
    void valueDidChange();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void handleEvent(const platform::Event &event);
    /// A star of frame (y up) filled over the left `progress` part of its width, outlined whole.
    void drawAccurateHalfStarShape(QPainter &painter, const QRectF &frame, double progress) const;

    double m_minimumValue = 0;
    quint64 m_maximumValue = 5;
    double m_value = 0;
    double m_spacing = 5.0;
    bool m_allowsHalfStars = false;
    bool m_accurateHalfStars = false;
    bool m_shouldBecomeFirstResponder = false;
    bool m_continuous = true;
    QColor m_tintColor = QColor::fromRgbF(0.3f, 0.3f, 0.3f, 1.0f);
    QImage m_emptyStarImage;
    QImage m_halfStarImage;
    QImage m_filledStarImage;
};
