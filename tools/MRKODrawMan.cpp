/*
 * Demo canvas that chooses the drawing tool for each stroke itself. Each press applies the
 * announced tool and the tool bar's thickness and draws. It then chooses the next tool and shows
 * it as an icon and name in the top-right corner. The choice alternates within a forced tool's
 * pair, or draws random tool types while avoiding those still in a six-slot history. Pointer moves
 * are also passed to the overlay canvas under the pointer, and flashlight and shouldDraw defer to
 * that canvas.
 */
#include "tools/MRKODrawMan.h"

#include "canvas/MRKOWindowController.h"
#include "canvas/Overlay.h"
#include "foundation/MRKOUtils.h"
#include "platform/Layer.h"
#include "platform/TextLayer.h"
#include "platform/Transaction.h"
#include "tools/LogoPointerTarget.h"
#include "tools/MRKOThicknessButton.h"
#include "tools/MRKOTools.h"
#include "tools/ToolsShell.h"

#include <QPainter>
#include <QRandomGenerator>

#include <cmath>

namespace {

constexpr int kRandomDraws = 100; // draws before the choice gives up and keeps the announced tool

} // namespace

MRKODrawMan::MRKODrawMan(const QRectF &frame, double scale, QWidget *parent)
    : MRKODraw(frame, scale, parent), m_random([] { return QRandomGenerator::global()->generate(); })
{
    setUpDemo();
}

MRKODrawMan::~MRKODrawMan() = default;

void MRKODrawMan::setUpDemo()
{
    m_forceTool = kNoForcedTool;
    m_startTool = 0;
    updateNextTool();

    // The icon sits in the top-right corner (y up), inset by 4 % of the width and 3 % of the height.
    const QRectF b = bounds();
    // The icon width is the even number nearest 8 % of the smaller side. With 510 × 310 bounds, c
    // = 25 and the width is 26.
    const double c = std::ceil(0.08 * std::min(b.right(), b.bottom()));
    m_toolIconWidth = 2 * std::floor(c * 0.5 + 0.5);
    const double w = m_toolIconWidth;
    m_toolIcon = platform::Layer::create();
    // For 800 × 600 bounds and a 48-wide icon, the frame is at (720, 534).
    const QRectF iconFrame(b.right() - w - 0.04 * b.width(), b.bottom() - w - 0.03 * b.height(), w, w);
    platform::TransactionScope transaction(true);
    m_toolIcon->setFrame(iconFrame);
    m_toolIcon->setContentsGravity(platform::Layer::ContentsGravity::ResizeAspect);
    m_toolIcon->setContentsScale(displayScale());
    viewLayer().addSublayer(m_toolIcon);

    // For a 48-wide icon, the label is 20 high, 4 below the icon, 96 wide, with a 16-point font.
    const double h = std::ceil(0.4 * w);
    const double gap = std::ceil(0.2 * h);
    m_toolText = platform::TextLayer::create();
    m_toolText->setFrame(QRectF(iconFrame.center().x() - w, iconFrame.top() - h - gap, 2 * w, h));
    m_toolText->setForegroundColor(QColor(155, 155, 155));
    m_toolText->setFontSize(std::floor(0.8 * h));
    m_toolText->setString(QStringLiteral("Tool"));
    m_toolText->setAlignmentMode(platform::TextLayer::Alignment::Center);
    m_toolText->setShadowRadius(20);
    m_toolText->setShadowOpacity(0.6);
    m_toolText->setShadowColor(Qt::black);
    m_toolText->setContentsScale(displayScale());
    viewLayer().addSublayer(m_toolText);
    updateToolIcon();
}

MRKOTools *MRKODrawMan::toolsViewController() const
{
    return m_toolsViewController;
}

void MRKODrawMan::setToolsViewController(MRKOTools *toolBar)
{
    m_toolsViewController = toolBar;
    m_thicknessObserver.reset();
    if (toolBar && toolBar->thicknessButton()) {
        // Only this tool bar's button: another display's thickness change leaves the demo alone.
        m_thicknessObserver = platform::NotificationCenter::defaultCenter().addObserver(
            kMRKOThicknessChangedNotification, toolBar->thicknessButton(), [this](const auto &) { updateThickness(); });
    }
    // Runs even without a tool bar, so the demo always has a thickness.
    updateThickness();
}

void MRKODrawMan::updateThickness()
{
    // Without a thickness button, the last known thickness stays.
    if (m_toolsViewController && m_toolsViewController->thicknessButton())
        m_nextThickness = m_toolsViewController->thicknessButton()->thickness();
    setThickness(m_nextThickness);
}

void MRKODrawMan::updateNextTool()
{
    // A forced brush, arrow or rectangle alternates within its pair. Each pair remembers its own
    // last tool, so switching groups resumes where that group left off.
    switch (m_forceTool) {
    case MRKOToolTypeBrush:
        m_nextTool = m_prevArrowGroupTool == MRKOToolTypeBrush ? MRKOToolTypeQuickArrow : MRKOToolTypeBrush;
        m_prevArrowGroupTool = m_nextTool;
        return;
    case MRKOToolTypeArrow:
        m_nextTool = m_prevArrowGroupTool == MRKOToolTypeArrow ? MRKOToolTypeLine : MRKOToolTypeArrow;
        m_prevArrowGroupTool = m_nextTool;
        return;
    case MRKOToolTypeRectangle:
        m_nextTool = m_prevRectGroupTool == MRKOToolTypeRectangle ? MRKOToolTypeEllipse : MRKOToolTypeRectangle;
        m_prevRectGroupTool = m_nextTool;
        return;
    case kNoForcedTool:
        break;
    default:
        m_nextTool = m_forceTool;
        return;
    }
    const quint32 range = quint32(8 - m_startTool);
    for (int draw = 0; draw < kRandomDraws; ++draw) {
        // With a start of 2, the range is 6 and r & 7 runs 0…7, so types 2…7 come out, and 2 and 3
        // come twice as often. If all 100 draws hit shown tools, m_nextTool keeps its old value.
        quint64 type = quint64((m_random() & 7) % range) + quint64(m_startTool);
        if (type == MRKOToolTypePlainText)
            type = MRKOToolTypeText;
        if (!isToolAlreadyShown(type)) {
            addToolToArray(type);
            m_nextTool = type;
            return;
        }
    }
}

bool MRKODrawMan::isToolAlreadyShown(quint64 toolType) const
{
    // Only the first m_index slots are the history.
    for (qint64 i = 0; i < m_index; ++i) {
        if (m_array[size_t(i)] == toolType)
            return true;
    }
    return false;
}

void MRKODrawMan::addToolToArray(quint64 toolType)
{
    if (m_index < 6)
        m_array[size_t(m_index++)] = toolType;
    if (m_index == 6) {
        // The history starts again from the tool just added, so it never comes twice in a row.
        m_array[0] = m_array[5];
        m_index = 1;
    }
}

void MRKODrawMan::fitToolText()
{
    // Centred under the icon and at least twice its width; wider where the name needs it ("Quick Arrow" in a wide
    // font), kept on the display.
    if (!m_toolIcon)
        return;
    const QRectF b = bounds();
    QRectF frame = m_toolText->frame();
    const QSizeF needed = m_toolText->preferredSizeInWidth(b.width());
    // A 48-wide icon with a 150-wide name gives max(96, 152) = 152, capped at the display width.
    const double width = std::min(b.width(), std::max(2 * m_toolIconWidth, std::ceil(needed.width()) + 2));
    frame.setWidth(width);
    // A font's line is taller than its size: the box grows down from under the icon so that descenders show.
    const double top = frame.bottom(); // y up
    frame.setHeight(std::max(frame.height(), std::ceil(needed.height())));
    frame.moveBottom(top);
    frame.moveLeft(m_toolIcon->frame().center().x() - width / 2);
    // The right edge is clamped first and then the left. The width never exceeds the bounds, so
    // both edges end inside.
    if (frame.right() > b.right())
        frame.moveRight(b.right());
    if (frame.left() < b.left())
        frame.moveLeft(b.left());
    platform::TransactionScope transaction(true);
    m_toolText->setFrame(frame);
}

void MRKODrawMan::updateToolIcon()
{
    // Tour mode uses the big tool images.
    const QImage icon = m_tour ? MRKOUtils::bigImageForToolType(m_nextTool) : MRKOUtils::imageForToolType(m_nextTool);
    if (m_toolText) {
        m_toolText->setString(MRKOUtils::stringForToolType(m_nextTool));
        fitToolText();
    }
    if (!m_toolIcon)
        return;
    // Drawn at pixel size, at least 1. A 48-point icon at scale 2 is 96 pixels.
    const int side = std::max(1, int(std::lround(m_toolIcon->contentsScale() * m_toolIconWidth)));
    auto image = std::make_shared<QImage>(side, side, QImage::Format_RGBA8888_Premultiplied);
    image->fill(Qt::transparent);
    if (!icon.isNull()) {
        QPainter painter(image.get());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, side, side), icon);
    }
    m_toolIcon->setContents(std::move(image));
}

void MRKODrawMan::setForceTool(quint64 toolType)
{
    m_forceTool = toolType;
    // Clearing the force changes no tool now; the next press chooses at random again.
    if (toolType == kNoForcedTool)
        return;
    // The forced tool applies at once, and updateNextTool announces the next one in its pair.
    setToolType(toolType);
    updateNextTool();
}

void MRKODrawMan::setStartTool(qint64 startTool)
{
    // Outside 0...7 the choice's modulus would not be positive.
    m_startTool = startTool >= 0 && startTool <= 7 ? startTool : 0;
}

MRKODraw *MRKODrawMan::overlayCanvasUnderPointer() const
{
    MRKODraw *canvas = inkora::overlay().drawViewForMouseLocation();
    // This canvas is excluded, so passing moves on never comes back to itself.
    return canvas == this ? nullptr : canvas;
}

void MRKODrawMan::setFlashlight(bool flashlight)
{
    m_flashlight = flashlight;
    const MRKODraw *canvas = overlayCanvasUnderPointer();
    // If the canvas under the pointer is drawing, the ball is left as that canvas has it.
    if (canvas && canvas->shouldDraw())
        return;
    if (flashlight)
        hideBall();
    else
        (void)showBall();
}

bool MRKODrawMan::shouldDraw() const
{
    const MRKODraw *canvas = overlayCanvasUnderPointer();
    return canvas && canvas->shouldDraw();
}

void MRKODrawMan::mouseDown(const platform::Event &event)
{
    const QPointF point = convertPointFromWindow(event.locationInWindow);
    if (!m_tour && inkora::kLogoPointerRect.contains(point)) {
        // The logo's hover rectangle belongs to the logo: its click switches the picture.
        if (auto *logo = dynamic_cast<inkora::LogoPointerTarget *>(m_imageView.data()))
            logo->logoMouseDown(event);
        return;
    }
    // Tool and thickness are set before the base press, so this stroke uses them. The next tool is
    // chosen after, so the icon announces the following stroke.
    setToolType(m_nextTool);
    updateThickness();
    MRKODraw::mouseDown(event);
    updateNextTool();
    updateToolIcon();
    if (m_drawToolInfo)
        m_drawToolInfo->nextTool(m_nextTool);
}

void MRKODrawMan::rightMouseUp(const platform::Event &event)
{
    MRKODraw::rightMouseUp(event);
    // Outside the tour, a right release also blinks.
    if (!m_tour)
        blinkForEvent(event);
}

void MRKODrawMan::mouseMoved(const platform::Event &event)
{
    MRKODraw::mouseMoved(event);
    // The overlay's own pointer decoration keeps following while the pointer is over the demo.
    if (MRKODraw *canvas = overlayCanvasUnderPointer())
        canvas->mouseMoved(event);
}

void MRKODrawMan::mouseEntered(const platform::Event &event)
{
    updateThickness();
    MRKODraw::mouseEntered(event);
}

void MRKODrawMan::mouseDraggedDuringDraw(const platform::Event &event)
{
    // During a drag, the base class is not called; only the overlay canvas gets the move.
    if (MRKODraw *canvas = overlayCanvasUnderPointer())
        canvas->mouseMoved(event);
}

void MRKODrawMan::showEvent(QShowEvent *event)
{
    MRKODraw::showEvent(event);
    // The window's pixel ratio when there is a window. The icon is redrawn at that scale, because
    // its image is rendered in pixels.
    const double scale = window() ? window()->devicePixelRatioF() : displayScale();
    platform::TransactionScope transaction(true);
    m_toolIcon->setContentsScale(scale);
    m_toolText->setContentsScale(scale);
    updateToolIcon();
}
