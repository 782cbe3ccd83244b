#pragma once

#include "platform/Layer.h"

#include <QPointF>
#include <QRectF>

#include <memory>

class MRKODraw;
class MRKOWhiteBackController;

namespace inkora {

struct CanvasLayers;

struct CaptureDisplay;

/// The whiteboard behind the drawings of one canvas (its layout, colour, buttons and hidden flag, kept per display in
/// the settings), and the frozen back that holds the screen still.
class Whiteboard final
{
public:
    Whiteboard(MRKODraw &canvas, CanvasLayers &layers);
    ~Whiteboard();
    Whiteboard(const Whiteboard &) = delete;
    Whiteboard &operator=(const Whiteboard &) = delete;

    /// The buttons' rectangles in the back's own points; the zero rectangle without a back.
    [[nodiscard]] QRectF whiteBackCloseButtonRect() const;
    [[nodiscard]] QRectF whiteBackOptionsRect() const;
    [[nodiscard]] QRectF whiteBackMenuRect() const;
    void whiteBackSemiTransparent();
    void whiteBackFullOpaque();
    /// Reads this display's layout and hidden flag from the settings.
    void updateWhiteboardSettings();
    void makeWhiteBack();
    void removeWhiteBack();
    [[nodiscard]] QRectF whiteBackFrame() const;
    void updateWhiteBackFrame();
    void updateWhiteBackColor();
    void updateWhiteBackLayout();
    void whiteBoardLayoutSelected(qint64 tag);
    void whiteBoardColorSelected(qint64 tag);
    void hideWhiteBoardSelected();
    void showAllWhiteBoards();
    /// A press at the point (view points) on one of the back's buttons: runs the button and answers true.
    bool whiteboardButtonsTakePress(QPointF point);
    /// This canvas's display as screen captures need it.
    [[nodiscard]] inkora::CaptureDisplay captureDisplay() const;
    void makeFrozenBack();
    void removeFrozenBack();

    [[nodiscard]] bool whiteboardIsHidden() const { return m_wbHidden; }
    void enableWhiteboard() { m_wbHidden = false; }
    void disableWhiteboard() { m_wbHidden = true; }
    [[nodiscard]] qint64 whiteboardLayout() const { return m_wbLayout; }
    [[nodiscard]] bool hasWhiteBack() const { return m_whiteBack != nullptr; }
    [[nodiscard]] bool hasFrozenBack() const { return m_frozenBack != nullptr; }
    [[nodiscard]] const platform::LayerPtr &whiteBack() const { return m_whiteBack; }
    [[nodiscard]] MRKOWhiteBackController *wbController() const { return m_wbController.get(); }
    [[nodiscard]] const platform::LayerPtr &frozenBack() const { return m_frozenBack; }

private:
    MRKODraw &m_canvas;     // not owned; owns this
    CanvasLayers &m_layers; // not owned; the canvas's
    platform::LayerPtr m_whiteBack;
    std::unique_ptr<MRKOWhiteBackController> m_wbController;
    platform::LayerPtr m_frozenBack;
    qint64 m_wbLayout = 0;
    bool m_wbHidden = false;
};

} // namespace inkora
