#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QRectF>
#include <QString>

class MRKOQuickTourView;
class QPaintEvent;

namespace inkora {

/// Paints the quick tour's view while its container fades in: composing the container offscreen at the display's
/// size every frame would take far longer than a frame, so the veil is filled straight with the frame's alpha and
/// the texts come from one picture, kept until they change or the hole moves through them.
class QuickTourFading final
{
public:
    explicit QuickTourFading(MRKOQuickTourView &view);

    /// Paints the view while its container fades in; false when it does not, and the layers are drawn as they are.
    bool paintEvent(QPaintEvent &event);
    /// The picture of the texts the last frame drew; null once the fade is over.
    [[nodiscard]] const QImage &textsPicture() const { return m_textsPicture.picture; }

private:
    /// `area` in widget pixels; `scale` the device's pixels per point.
    void composeTexts(const QRect &area, double scale);

    // The container at full opacity around the texts, and what it was composed from.
    struct TextsPicture
    {
        QRect area;
        double scale = 0;
        QPainterPath hole; // only where it reaches the texts
        QString title;
        QString description;
        QRectF titleFrame;
        QRectF descriptionFrame;
        bool rightAligned = false;
        QImage picture;
        bool operator==(const TextsPicture &other) const;
    };

    MRKOQuickTourView &m_view; // not owned; owns this
    TextsPicture m_textsPicture;
};

} // namespace inkora
