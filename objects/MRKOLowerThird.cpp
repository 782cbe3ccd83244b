/*
 * Shows a title bar and a subtitle bar as a caption in a frameless, click-through window laid over
 * the canvas window, and animates them in and out. Settings are read from user defaults each time
 * the bars are shown, and updateLayersProperties sizes both bars from the window's bounds and the
 * stored scale factors. applyAnimation builds a start and an end 3D transform for the stored
 * preset and animates the title bar in. Main run-loop timers keyed on this object then animate the
 * subtitle in and later start the hide, which runs in the same two stages and tells the delegate
 * when the subtitle's hide completes.
 */
#include "objects/MRKOLowerThird.h"

#include "canvas/MRKODraw.h"
#include "foundation/FoundationShell.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSColor+OnOffColor.h"
#include "foundation/NSUserDefaults+ShortcutEncode.h"
#include "platform/Animation.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/LayerWidget.h"
#include "platform/Services.h"
#include "platform/TextLayer.h"
#include "platform/Transaction.h"
#include "platform/WindowStack.h"
#include "platform/WindowSystem.h"

#include <QScreen>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPerspectiveDistance = 700; // points: the entry that adds z/700 to w
const QString kAppearKey = QStringLiteral("lowerThirdAppear");
const QString kHideKey = QStringLiteral("lowerThirdHide");

// NaN is replaced by nanValue before clamping, because std::clamp would pass NaN through. For
// example, NaN with nanValue 0.5 gives 0.5, and 2.0 with range 0.5-1.5 gives 1.5.
double clampedFactor(double value, double nanValue, double low, double high)
{
    if (std::isnan(value))
        value = nanValue;
    return std::clamp(value, low, high);
}

inkora::SrgbColor colorSetting(const QString &key, const inkora::SrgbColor &fallback)
{
    const inkora::SrgbColor stored = ShortcutEncode::srgbColorForKey(MRKOUtils::userDefaults(), key);
    // Any stored colour that is not valid gives the fallback.
    return stored.isValid() ? stored : fallback;
}

QString textSetting(const QString &key, const QString &fallback)
{
    const QVariant stored = MRKOUtils::userDefaults().objectForKey(key);
    // Only a stored string is used: a value of another type, or none, gives the fallback, while an
    // empty stored string is kept as it is.
    return stored.typeId() == QMetaType::QString ? stored.toString() : fallback;
}

std::shared_ptr<platform::BasicAnimation> basic(const QString &key, double duration)
{
    // Each animation fills forwards and is not removed on completion, so it stays on its layer
    // after it ends until it is replaced or stripped.
    auto animation = std::make_shared<platform::BasicAnimation>(key);
    animation->setDuration(duration);
    animation->setFillMode(platform::Animation::FillMode::Forwards);
    animation->setRemovedOnCompletion(false);
    return animation;
}

std::shared_ptr<platform::AnimationGroup> group(std::vector<std::shared_ptr<platform::Animation>> animations)
{
    auto g = std::make_shared<platform::AnimationGroup>();
    g->setAnimations(std::move(animations));
    // Both groups last 2.2 s whatever their children's durations. For example, the hide's opacity
    // begins at 1.0 s and lasts 0.4 or 0.8 s, so it ends at 1.4 or 1.8 s, inside the group.
    g->setDuration(2.2);
    g->setTimingFunction(platform::TimingFunction());
    g->setFillMode(platform::Animation::FillMode::Forwards);
    g->setRemovedOnCompletion(false);
    return g;
}

} // namespace

MRKOLowerThird::Settings MRKOLowerThird::storedSettings()
{
    const platform::Defaults &defaults = MRKOUtils::userDefaults();
    Settings s;
    s.title = textSetting(QStringLiteral("LowerThirdTitle"), QStringLiteral("Your Name"));
    s.subtitle = textSetting(QStringLiteral("LowerThirdSubTitle"), QStringLiteral("Great Tutorial"));
    s.titleForegroundColor = colorSetting(QStringLiteral("LowerThirdTitleForegroundColor"), {1, 1, 1, 1});
    s.titleBackgroundColor =
        colorSetting(QStringLiteral("LowerThirdTitleBackgroundColor"), inkora::SrgbColor(OnOffColor::iconOnColor()));
    s.subtitleForegroundColor = colorSetting(QStringLiteral("LowerThirdSubTitleForegroundColor"), {0, 0, 0, 1});
    s.subtitleBackgroundColor = colorSetting(QStringLiteral("LowerThirdSubTitleBackgroundColor"), {1, 1, 1, 1});
    // The preset is not range-checked: an unknown value falls to the default cases of presetOffset
    // and loadTransform.
    s.animationPreset = defaults.integerForKey(QStringLiteral("LowerThirdAnimationPreset"));
    // Scale and width factors are kept within 0.5-1.5 and the corner factor within 0-1, so a
    // stored width of 3 becomes 1.5 and a NaN becomes 0.5.
    s.sizeScale = clampedFactor(defaults.doubleForKey(QStringLiteral("kLowerThirdSizeScale")), 0.5, 0.5, 1.5);
    s.cornerRadius = clampedFactor(defaults.doubleForKey(QStringLiteral("kLowerThirdCornerRadius")), 0, 0, 1);
    s.titleWidth = clampedFactor(defaults.doubleForKey(QStringLiteral("LowerThirdTitleWidth")), 0.5, 0.5, 1.5);
    s.subtitleWidth = clampedFactor(defaults.doubleForKey(QStringLiteral("LowerThirdSubTitleWidth")), 0.5, 0.5, 1.5);
    return s;
}

std::unique_ptr<MRKOLowerThird> MRKOLowerThird::lowerThirdWithDrawView(MRKODraw *canvas)
{
    return std::make_unique<MRKOLowerThird>(canvas);
}

MRKOLowerThird::MRKOLowerThird(MRKODraw *canvas) : m_drawView(canvas)
{
    // These values hold only until loadLowerThirdSettings replaces them on the first show. The
    // window is created, and shown when there is a canvas window, right away with no bars in it.
    m_sizeScale = 1.0;
    m_cornerRadius = 0.5;
    createWindow();
}

MRKOLowerThird::~MRKOLowerThird()
{
    // Cancels the pending timers keyed on this object, so that no stage lambda capturing this runs
    // after destruction.
    stopAllAnimations();
}

MRKODraw *MRKOLowerThird::drawView() const
{
    return static_cast<MRKODraw *>(m_drawView.data());
}

platform::Layer *MRKOLowerThird::contentViewLayer() const
{
    // Returns null once cleanUp has released the window, and every layer insertion checks for
    // this.
    return m_window ? m_window->rootLayer().get() : nullptr;
}

void MRKOLowerThird::createWindow()
{
    // Frameless, transparent, click-through, on every desktop, above the overlay: nothing may take it down but
    // the show's end.
    m_window = std::make_unique<platform::LayerWidget>();
    m_window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::NoDropShadowWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                             Qt::X11BypassWindowManagerHint);
    m_window->setAttribute(Qt::WA_TranslucentBackground);
    m_window->setAttribute(Qt::WA_ShowWithoutActivating);
    m_window->setWindowTitle(QStringLiteral("Lower Third"));
    const QWidget *canvasWindow = m_drawView ? m_drawView->window() : nullptr;
    if (!canvasWindow)
        return; // no display to show on: the bars are laid out for a window of no size
    // m_onDisplay is set only here, so for a window never placed on a display contentBounds
    // reports empty bounds and every bar gets zero size.
    m_onDisplay = true;
    m_window->setGeometry(canvasWindow->geometry());
    if (QScreen *screen = canvasWindow->screen())
        m_window->setScreen(screen);
    // winId forces the native window to exist, so the window-system and shell calls below have a
    // handle before the window is shown.
    m_window->winId();
    platform::services().windowSystem->prepareFloatingWindow(*m_window);
    inkora::foundationShell().keepAbove(*m_window, inkora::kLowerThirdAboveOverlays);
    m_window->show();
    // cleanUp removes the window from this same shared stack before hiding it.
    platform::WindowStack::shared().orderFront(*m_window);
}

void MRKOLowerThird::showIfNeeded()
{
    // Acts only when no bars exist: it shows them at once with no animation. A later call leaves
    // the bars as they are and does not reload settings.
    if (!m_titleContainer)
        showLowerThirdsForAnimation(false);
}

void MRKOLowerThird::animateIfNeeded()
{
    // Does nothing while bars exist, so a caption already up is not restarted; forceAnimate is the
    // path that restarts it.
    if (m_titleContainer)
        return;
    showLowerThirdsForAnimation(true);
    applyAnimation();
}

void MRKOLowerThird::forceAnimate()
{
    {
        platform::TransactionScope transaction(true);
        // Every animation is stripped and both bars are detached, but the bars themselves are
        // kept. Because m_titleContainer is still set, showLowerThirdsForAnimation is skipped:
        // settings are not reloaded, and applyAnimation re-adds the bars with their previous
        // layout.
        for (const platform::LayerPtr &bar : {m_titleContainer, m_subtitleContainer}) {
            if (!bar)
                continue;
            bar->removeAllAnimations();
            bar->removeFromSuperlayer();
        }
    }
    if (!m_titleContainer)
        showLowerThirdsForAnimation(true);
    applyAnimation();
}

void MRKOLowerThird::liveUpdateLowerThird()
{
    // The order matters. Settings load first so the relayout uses them. Timers and animations then
    // stop so no stage overwrites the new look. Transforms reset so the bars show flat at their
    // new frames. Nothing visible happens when there are no bars, since updateLayersProperties
    // then returns early.
    loadLowerThirdSettings();
    stopAllAnimations();
    resetTransform();
    updateLayersProperties();
}

void MRKOLowerThird::loadLowerThirdSettings()
{
    const Settings s = storedSettings();
    m_titleString = s.title;
    m_subtitleString = s.subtitle;
    m_titleForegroundColor = s.titleForegroundColor;
    m_titleBackgroundColor = s.titleBackgroundColor;
    m_subtitleForegroundColor = s.subtitleForegroundColor;
    m_subtitleBackgroundColor = s.subtitleBackgroundColor;
    m_animationPreset = s.animationPreset;
    m_sizeScale = s.sizeScale;
    m_cornerRadius = s.cornerRadius;
    m_titleWidth = s.titleWidth;
    m_subtitleWidth = s.subtitleWidth;
}

void MRKOLowerThird::createLayersIfNeeded()
{
    // Builds the layers once, as two containers with one text layer each; later calls reuse them.
    if (m_titleContainer)
        return;
    m_titleContainer = platform::Layer::create();
    m_subtitleContainer = platform::Layer::create();
    m_titleLayer = platform::TextLayer::create();
    m_subTitleLayer = platform::TextLayer::create();
    m_titleContainer->addSublayer(m_titleLayer);
    m_subtitleContainer->addSublayer(m_subTitleLayer);
}

void MRKOLowerThird::updateLayersProperties()
{
    if (!m_titleContainer)
        return;
    const double W = contentBounds().width();
    const double H = contentBounds().height();
    const double s = m_sizeScale;
    const double c = m_cornerRadius;
    const double scale = m_window ? m_window->devicePixelRatioF() : 1.0;

    // Worked example for a 1000 × 600 window with every factor at 1: tw = ceil(270) = 270, th =
    // 2·ceil(42) = 84 and x0 = 50. The title bar is then 540 × 84 at (50, 120), and with c = 0.5
    // its radius is floor(21) = 21.
    const double tw = std::ceil(0.27 * W * s * m_titleWidth);
    // Heights are twice a rounded-up value, so they stay even and th / 2 is a whole number for the
    // text placement below.
    const double th = 2 * std::ceil(0.07 * H * s);
    const double x0 = std::ceil(0.05 * W);
    m_titleContainer->setFrame(QRectF(x0, 0.2 * H, 2 * tw, th));
    // Kept for the preset loaders, which use the title bar's width as the offset w.
    m_titleContainerWidth = 2 * tw;
    m_titleContainer->setBackgroundColor(m_titleBackgroundColor.toQColor());
    m_titleContainer->setCornerRadius(std::floor(c * th / 2));

    // With th = 84, fs = 2·ceil(21) = 42 and lh = 2·ceil(25.2) = 52. The text frame is then at x =
    // 42, y = ceil(42 - 26) = 16, and is 540 - 84 = 456 wide.
    const double fs = 2 * std::ceil(0.25 * th);
    const double lh = 2 * std::ceil(0.6 * fs);
    m_titleLayer->setFrame(QRectF(std::floor(th / 2), std::ceil(th / 2 - lh / 2), 2 * tw - th, lh));
    m_titleLayer->setFontSize(fs);
    m_titleLayer->setForegroundColor(m_titleForegroundColor.toQColor());
    if (m_titleLayer->string() != m_titleString)
        m_titleLayer->setString(m_titleString);
    m_titleLayer->setAlignmentMode(platform::TextLayer::Alignment::Left);
    m_titleLayer->setTruncationMode(platform::TextLayer::Truncation::End);
    m_titleLayer->setContentsScale(scale);

    // Same window: sw = 2·ceil(190) = 380 and sh = 2·ceil(27) = 54. The bar sits at y = 120 - 54 -
    // 6 = 60, so it spans 60-114 and stays 6 points clear of the title bar that starts at 120.
    const double sw = 2 * std::ceil(0.19 * W * s * m_subtitleWidth);
    const double sh = 2 * std::ceil(0.045 * H * s);
    m_subtitleContainer->setFrame(QRectF(x0, 0.2 * H - sh - 6.0, sw, sh));
    m_subtitleContainer->setBackgroundColor(m_subtitleBackgroundColor.toQColor());
    m_subtitleContainer->setCornerRadius(std::floor(c * sh / 2));
    // This puts the subtitle bar in front of the title bar wherever the two overlap.
    m_subtitleContainer->setZPosition(1000.0);

    const double fs2 = 2 * std::ceil(0.25 * sh);
    const double lh2 = 2 * std::ceil(0.6 * fs2);
    // The inset and width use the title's th. With th = 84 the text starts at x = 42 and is 380 -
    // 84 = 296 wide. With fs2 = 2·ceil(13.5) = 28 and lh2 = 2·ceil(16.8) = 34, y = floor(27 - 17)
    // = 10.
    m_subTitleLayer->setFrame(QRectF(std::floor(th / 2), std::floor(sh / 2 - lh2 / 2), sw - th, lh2));
    m_subTitleLayer->setFontSize(fs2);
    m_subTitleLayer->setForegroundColor(m_subtitleForegroundColor.toQColor());
    if (m_subTitleLayer->string() != m_subtitleString)
        m_subTitleLayer->setString(m_subtitleString);
    m_subTitleLayer->setAlignmentMode(platform::TextLayer::Alignment::Left);
    m_subTitleLayer->setTruncationMode(platform::TextLayer::Truncation::End);
    m_subTitleLayer->setContentsScale(scale);
}

void MRKOLowerThird::showLowerThirdsForAnimation(bool animated)
{
    loadLowerThirdSettings();
    createLayersIfNeeded();
    updateLayersProperties();
    // Settings are always reloaded and the bars laid out again. Only the non-animated path
    // attaches the bars now; the animated path leaves them detached for applyAnimation to add,
    // each at its own stage.
    if (!animated) {
        if (platform::Layer *content = contentViewLayer()) {
            content->addSublayer(m_titleContainer);
            content->addSublayer(m_subtitleContainer);
        }
    }
}

void MRKOLowerThird::applyAnimation()
{
    // Cancels any pending second-stage or hide timer from an earlier run first, so a restart
    // begins a fresh timeline.
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    // Must run after the layout, because the presets read m_titleContainerWidth and the content
    // width.
    loadTransform();
    {
        platform::TransactionScope transaction(true);
        // The model transform becomes the off-stage end transform. The transform animation sets
        // only a to-value, the on-stage start transform, so each bar begins from this value.
        m_titleContainer->setTransform(m_endTransform.toMatrix());
        m_subtitleContainer->setTransform(m_endTransform.toMatrix());
    }
    auto transform = basic(QStringLiteral("transform"), 2.2);
    // The curve's second control point has y = 1.6, above 1, so the move overshoots its target
    // before settling; it lasts 2.2 s, while opacity takes 0.8 s for the fade preset and 0.4 s
    // otherwise.
    transform->setTimingFunction(platform::TimingFunction(0.2, 1.6, 0.5, 1.0));
    transform->setToValue(QVariant::fromValue(m_startTransform.toMatrix()));
    auto opacity = basic(QStringLiteral("opacity"), m_animationPreset == MRKOLowerThirdAnimationFade ? 0.8 : 0.4);
    opacity->setFromValue(0.0);
    opacity->setToValue(1.0);
    // One group object serves both bars; secondAppearAnimation adds this same group to the
    // subtitle bar later.
    m_appearGroup = group({transform, opacity});

    // The delegate is told of the start before the title bar is attached.
    willStart();
    if (platform::Layer *content = contentViewLayer())
        content->addSublayer(m_titleContainer);
    m_titleContainer->addAnimation(*m_appearGroup, kAppearKey);

    platform::RunLoop &loop = platform::RunLoop::main();
    // Both stages are named and keyed on this object, so the cancel in applyAnimation,
    // hideLowerThird, stopAllAnimations and the destructor drops them. kHideDelay counts from this
    // moment, not from the end of the appear animation.
    loop.performAfterDelay(this, QStringLiteral("secondAppearAnimation"), kSecondStageDelay,
                           [this] { secondAppearAnimation(); });
    loop.performAfterDelay(this, QStringLiteral("hideLowerThird"), kHideDelay, [this] { hideLowerThird(); });
}

void MRKOLowerThird::secondAppearAnimation()
{
    // Returns when cleanUp has cleared the bars, or when no appear group has been built yet.
    if (!m_subtitleContainer || !m_appearGroup)
        return;
    if (platform::Layer *content = contentViewLayer())
        content->addSublayer(m_subtitleContainer);
    m_subtitleContainer->addAnimation(*m_appearGroup, kAppearKey);
}

void MRKOLowerThird::hideLowerThird()
{
    // Cancels pending timers first, including the scheduled hide itself when this is called
    // directly, so that the timer does not run the hide a second time.
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    if (!m_titleContainer)
        return;
    // The bar moves from its on-stage state to the end transform over 1.5 s. The curve's last
    // control point has y = -0.56, so progress dips below its start before it leaves. Opacity
    // waits 1.0 s, then fades.
    auto transform = basic(QStringLiteral("transform"), 1.5);
    transform->setTimingFunction(platform::TimingFunction(0.36, 0, 0.66, -0.56));
    transform->setToValue(QVariant::fromValue(m_endTransform.toMatrix()));
    auto opacity = basic(QStringLiteral("opacity"), m_animationPreset == MRKOLowerThirdAnimationFade ? 0.8 : 0.4);
    opacity->setBeginTime(1.0);
    opacity->setFromValue(1.0);
    opacity->setToValue(0.0);
    m_hideGroup = group({transform, opacity});
    m_titleContainer->addAnimation(*m_hideGroup, kHideKey);
    platform::RunLoop::main().performAfterDelay(this, QStringLiteral("secondHideAnimation"), kSecondStageDelay,
                                                [this] { secondHideAnimation(); });
}

void MRKOLowerThird::secondHideAnimation()
{
    if (!m_subtitleContainer || !m_hideGroup)
        return;
    // The completion block holds a guarded pointer, so didFinished is skipped if this object is
    // destroyed before the subtitle's hide completes.
    const QPointer<MRKOLowerThird> self(this);
    // The explicit transaction wraps only the subtitle's hide, the last stage, so the completion
    // block fires when that stage ends.
    platform::Transaction::begin();
    platform::Transaction::setCompletionBlock([self] {
        if (self)
            self->didFinished();
    });
    m_subtitleContainer->addAnimation(*m_hideGroup, kHideKey);
    platform::Transaction::commit();
}

void MRKOLowerThird::cleanUp()
{
    // Teardown runs in order: timers and animations stop, the bars leave the window, the layers
    // are released, and the window is taken off the stack and hidden. Afterwards the show and
    // animate calls build new layers, but contentViewLayer is null, so nothing is attached and the
    // bounds are empty.
    stopAllAnimations();
    for (const platform::LayerPtr &bar : {m_titleContainer, m_subtitleContainer})
        if (bar)
            bar->removeFromSuperlayer();
    m_titleContainer.reset();
    m_subtitleContainer.reset();
    m_titleLayer.reset();
    m_subTitleLayer.reset();
    if (m_window) {
        platform::WindowStack::shared().remove(*m_window);
        m_window->hide();
        m_window.reset();
        m_onDisplay = false;
    }
}

void MRKOLowerThird::stopAllAnimations()
{
    // Bars stay attached. Their transforms stay as last set, so after the animations are removed
    // each bar shows its model transform.
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    for (const platform::LayerPtr &bar : {m_titleContainer, m_subtitleContainer})
        if (bar)
            bar->removeAllAnimations();
}

void MRKOLowerThird::resetTransform()
{
    // Identity drops the perspective and the rotation, leaving each bar flat at its frame.
    platform::TransactionScope transaction(true);
    for (const platform::LayerPtr &bar : {m_titleContainer, m_subtitleContainer})
        if (bar)
            bar->setTransform(QMatrix4x4());
}

void MRKOLowerThird::willStart()
{
    if (m_delegate)
        m_delegate->lowerThirdAnimationWillStart(this);
}

void MRKOLowerThird::didFinished()
{
    if (m_delegate)
        m_delegate->lowerThirdAnimationDidFinished(this);
}

QRectF MRKOLowerThird::contentBounds() const
{
    const platform::Layer *content = contentViewLayer();
    // Returns empty bounds when the window never reached a display, so the layout math gives
    // zero-size bars.
    return content && m_onDisplay ? content->bounds() : QRectF();
}

double MRKOLowerThird::relative200() const
{
    // This is r for presetOffset: a 1000-wide window gives 2·floor(70) = 140.
    return 2 * std::floor(0.07 * contentBounds().width());
}

platform::Transform3D MRKOLowerThird::perspectiveTransform()
{
    platform::Transform3D s;
    // Example: with w = 1 + z/700, a point at z = 700 gets w = 2 and is drawn at half size, while
    // one at z = -350 gets w = 0.5 and is drawn at double size.
    s(3, 2) = 1 / kPerspectiveDistance;
    return s;
}

MRKOLowerThird::Offset MRKOLowerThird::presetOffset(qint64 preset, double r, double w)
{
    // Returns an (x, y, z) offset in points, built from r and the title bar width w. With r = 140
    // and w = 540, FlyFromTop gives (1400, 700, 540) and the default gives (140, 0, -540); Fade
    // gives zero.
    switch (preset) {
    case MRKOLowerThirdAnimationFlySpinFromRight:
        return {r, 0, w};
    case MRKOLowerThirdAnimationFlyFromTop:
        return {10 * r, 5 * r, w};
    case MRKOLowerThirdAnimationFlyFromCenter:
        return {-w, w, w};
    case MRKOLowerThirdAnimationFlySpinFromTop:
        return {0, w, 0};
    case MRKOLowerThirdAnimationPopUpFromBottomCenter:
        return {r, -5 * r, w};
    case MRKOLowerThirdAnimationPopUpInflateFromBottomCenter:
        return {-10 * r, -5 * r, w};
    case MRKOLowerThirdAnimationPopUpFromBottom:
        return {0, -w, 0};
    case MRKOLowerThirdAnimationPopUpFromBottomCorner:
        return {w, -w, -w};
    case MRKOLowerThirdAnimationInflate:
        return {-6 * r, 0, -w};
    case MRKOLowerThirdAnimationFade:
        return {};
    default:
        return {r, 0, -w};
    }
}

void MRKOLowerThird::loadTransform()
{
    // Any preset value not listed here falls to the fly-spin-from-left transform, and so does the
    // FlySpinFromLeft preset itself, which has no case of its own.
    switch (m_animationPreset) {
    case MRKOLowerThirdAnimationFlySpinFromRight:
        return loadAnimationFlySpinFromRight();
    case MRKOLowerThirdAnimationFlyFromTop:
        return loadAnimationFlyFromTop();
    case MRKOLowerThirdAnimationFlyFromCenter:
        return loadAnimationFlyFromCenter();
    case MRKOLowerThirdAnimationFlySpinFromTop:
        return loadAnimationFlySpinFromTop();
    case MRKOLowerThirdAnimationPopUpFromBottomCenter:
        return loadAnimationPopUpFromBottomCenter();
    case MRKOLowerThirdAnimationPopUpInflateFromBottomCenter:
        return loadAnimationPopUpInflateFromBottomCenter();
    case MRKOLowerThirdAnimationPopUpFromBottom:
        return loadAnimationPopUpFromBottom();
    case MRKOLowerThirdAnimationPopUpFromBottomCorner:
        return loadAnimationPopUpFromBottomCorner();
    case MRKOLowerThirdAnimationInflate:
        return loadAnimationInflate();
    case MRKOLowerThirdAnimationFade:
        return loadAnimationFade();
    default:
        return loadAnimationFlySpinFromLeft();
    }
}

void MRKOLowerThird::loadFlyingTransform(Offset o)
{
    // A point of a bar moves by the offset, turns a quarter about y, and is projected: edge-on, off stage.
    m_startTransform = perspectiveTransform();
    // The start transform is the perspective alone, which leaves points at z = 0 unchanged, so the
    // bars finish appearing flat at their frames; pi / 2 radians is the quarter turn.
    m_endTransform = m_startTransform.rotated(std::numbers::pi / 2, 0, 1, 0).translated(o.x, o.y, o.z);
}

void MRKOLowerThird::loadAnimationFade()
{
    // Both transforms are identity, so only the opacity animation shows any change.
    m_startTransform = platform::Transform3D();
    m_endTransform = platform::Transform3D();
}

void MRKOLowerThird::loadAnimationFlySpinFromLeft()
{
    // The loaders differ only in the preset they pass. Each reads r and w when it is called, so it
    // must run after updateLayersProperties has set m_titleContainerWidth.
    loadFlyingTransform(presetOffset(MRKOLowerThirdAnimationFlySpinFromLeft, relative200(), m_titleContainerWidth));
}

void MRKOLowerThird::loadAnimationFlySpinFromRight()
{
    loadFlyingTransform(presetOffset(MRKOLowerThirdAnimationFlySpinFromRight, relative200(), m_titleContainerWidth));
}

void MRKOLowerThird::loadAnimationFlyFromTop()
{
    loadFlyingTransform(presetOffset(MRKOLowerThirdAnimationFlyFromTop, relative200(), m_titleContainerWidth));
}

void MRKOLowerThird::loadAnimationFlyFromCenter()
{
    loadFlyingTransform(presetOffset(MRKOLowerThirdAnimationFlyFromCenter, relative200(), m_titleContainerWidth));
}

void MRKOLowerThird::loadAnimationFlySpinFromTop()
{
    loadFlyingTransform(presetOffset(MRKOLowerThirdAnimationFlySpinFromTop, relative200(), m_titleContainerWidth));
}

void MRKOLowerThird::loadAnimationPopUpFromBottomCenter()
{
    loadFlyingTransform(
        presetOffset(MRKOLowerThirdAnimationPopUpFromBottomCenter, relative200(), m_titleContainerWidth));
}

void MRKOLowerThird::loadAnimationPopUpInflateFromBottomCenter()
{
    loadFlyingTransform(
        presetOffset(MRKOLowerThirdAnimationPopUpInflateFromBottomCenter, relative200(), m_titleContainerWidth));
}

void MRKOLowerThird::loadAnimationPopUpFromBottom()
{
    loadFlyingTransform(presetOffset(MRKOLowerThirdAnimationPopUpFromBottom, relative200(), m_titleContainerWidth));
}

void MRKOLowerThird::loadAnimationPopUpFromBottomCorner()
{
    loadFlyingTransform(
        presetOffset(MRKOLowerThirdAnimationPopUpFromBottomCorner, relative200(), m_titleContainerWidth));
}

void MRKOLowerThird::loadAnimationInflate()
{
    // With r = 140 and w = 540, Inflate offsets the bar by (-840, 0, -540) before the quarter
    // turn.
    loadFlyingTransform(presetOffset(MRKOLowerThirdAnimationInflate, relative200(), m_titleContainerWidth));
}
