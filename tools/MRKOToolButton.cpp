/*
 * A tool button that draws its state-1 icon in the on colour, using the alternate picture when one
 * loads. When an aux action is wanted and the tools shell has aux actions, it lays stripes over
 * that icon with the exclusion blend. Other states use the normal icon tinted by hover.
 * animateFadeWithColor flashes the alternate icon over the button in a temporary layer widget
 * placed in the parent, fades it to zero opacity, and removes both when the fade's transaction
 * completes. Setting a state clears the aux-action wish.
 */
#include "tools/MRKOToolButton.h"

#include "foundation/LiveSettings.h"
#include "foundation/NSColor+OnOffColor.h"
#include "foundation/NSImage+ImageNamedWithColor.h"
#include "platform/Animation.h"
#include "platform/LayerWidget.h"
#include "platform/Transaction.h"
#include "tools/ButtonImage.h"
#include "tools/NSButtonCell+isMouseIn.h"
#include "tools/ToolsShell.h"

#include <QPainter>

#include <cmath>

namespace {

/// The stripes, kept only where the icon is opaque, laid over what is drawn with the exclusion blend.
void drawStripesInIcon(QPainter &painter, const QImage &icon, const QImage &stripes, const QRectF &rect)
{
    // Any empty input draws nothing.
    if (icon.isNull() || stripes.isNull() || rect.isEmpty())
        return;
    // Without a paint device the scale falls back to 1.
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The stripes are cut to the icon's opaque shape at device scale, so the blend touches only
    // icon pixels.
    const QImage masked = inkora::imageInShape(stripes, icon, rect.size(), dpr);
    painter.save();
    // Exclusion inverts what lies beneath by the brightness of the stripe: white stripe pixels
    // invert it and black ones leave it unchanged, so the stripes stay visible over any tint.
    painter.setCompositionMode(QPainter::CompositionMode_Exclusion);
    painter.drawImage(rect, masked);
    painter.restore();
}

} // namespace

MRKOToolButton::MRKOToolButton(const QString &identifier, QWidget *parent) : MRKOButton(identifier, parent) {}

void MRKOToolButton::setWantToCheckAuxAction(bool want)
{
    m_wantToCheckAuxAction = want;
    update();
}

void MRKOToolButton::setState(int state)
{
    // Every call, even one with an unchanged state, drops the wish before the base class runs.
    m_wantToCheckAuxAction = false;
    MRKOButton::setState(state);
    update();
}

void MRKOToolButton::drawRect(QPainter &painter, const QRectF &rect)
{
    if (state() == 1) {
        const QImage alternate = alternateImage();
        // Falls back to the normal icon when no alternate picture loads; the stripes are masked by
        // this same picture, so they match what is drawn.
        const QImage icon = alternate.isNull() ? image() : alternate;
        ImageNamedWithColor::drawAlternateInRect(painter, icon, rect,
                                                 isHighlighted() ? OnOffColor::iconPressedOnDarkColor()
                                                                 : OnOffColor::iconOnDarkColor());
        if (m_wantToCheckAuxAction && inkora::toolsShell().hasAuxActions())
            drawStripesInIcon(painter, icon, inkora::buttonImage(QStringLiteral("StripesMedium"), devicePixelRatioF()),
                              rect);
        return;
    }
    QColor tint = OnOffColor::iconOffColor();
    if (isMouseIn::isMouseIn(*this))
        tint = isHighlighted() ? OnOffColor::iconPressedOnDarkColor() : OnOffColor::iconOnDarkColor();
    ImageNamedWithColor::drawAlternateInRect(painter, image(), rect, tint);
}

void MRKOToolButton::animateFadeWithColor(const inkora::SrgbColor &color)
{
    // An invalid colour falls back to the on colour.
    const QColor tint = color.isValid() ? color.toQColor() : OnOffColor::iconOnColor();
    const double dpr = devicePixelRatioF();
    // The backing size is rounded up to whole device pixels: a width of 29 at scale 1.5 is 43.5,
    // which becomes 44.
    auto picture = std::make_shared<QImage>(QSize(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr))),
                                            QImage::Format_RGBA8888_Premultiplied);
    picture->setDevicePixelRatio(dpr);
    picture->fill(Qt::transparent);
    {
        QPainter p(picture.get());
        ImageNamedWithColor::drawAlternateInRect(p, alternateImage(), QRectF(QPointF(0, 0), QSizeF(size())), tint);
    }

    // A layer of its own over the button's frame in the superview, gone with the fade.
    QWidget *superview = parentWidget() ? parentWidget() : this;
    auto *host = new platform::LayerWidget(superview); // child, deleted when the fade ends
    host->setObjectName(QStringLiteral("fadeFlash"));
    // Clicks pass through the flash to whatever lies under it.
    host->setAttribute(Qt::WA_TransparentForMouseEvents);
    host->setGeometry(superview == this ? rect() : geometry());
    host->show();
    // Raising the host puts the flash above sibling widgets, including the button itself.
    host->raise();

    const platform::LayerPtr flash = platform::Layer::create();
    {
        platform::TransactionScope noActions(true);
        flash->setFrame(QRectF(QPointF(0, 0), QSizeF(size())));
        flash->setContents(picture);
        flash->setContentsScale(dpr);
        host->rootLayer()->addSublayer(flash);
    }

    const double fadeTime = inkora::liveSettings().fadeTime;
    platform::Transaction::begin();
    QPointer<platform::LayerWidget> guardedHost(host);
    // Weak: the animation that keeps this block is the flash's own.
    const std::weak_ptr<platform::Layer> weakFlash = flash;
    // The completion block removes the layer and schedules the host for deletion; the weak pointer
    // and the QPointer let it run safely if either one is already gone.
    platform::Transaction::setCompletionBlock([weakFlash, guardedHost] {
        if (const platform::LayerPtr flash = weakFlash.lock())
            flash->removeFromSuperlayer();
        if (guardedHost)
            guardedHost->deleteLater();
    });
    platform::BasicAnimation fade(QStringLiteral("opacity"));
    fade.setToValue(0.0);
    // A fade time of zero or less falls back to one second.
    fade.setDuration(fadeTime > 0 ? fadeTime : 1.0);
    // Forward fill without removal keeps the opacity at zero after the fade ends, so the flash
    // doesn't reappear before the completion block removes it.
    fade.setFillMode(platform::Animation::FillMode::Forwards);
    fade.setRemovedOnCompletion(false);
    flash->addAnimation(fade, QStringLiteral("opacity"));
    platform::Transaction::commit();
}
