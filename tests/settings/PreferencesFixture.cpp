/*
 * Sets up the shared preferences fixture: an AppDelegate with its user defaults prepared and the
 * settings applied, then torn down in the reverse order. It also offers helpers that read a key
 * from the written settings file or from the live defaults. Other helpers press, drag, release and
 * click a PrefSlider at a chosen value by working out that value's pixel from the slider's style.
 */
#include "tests/settings/PreferencesFixture.h"

#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/PropertyList.h"
#include "settings/PrefSlider.h"

#include <QAbstractButton>
#include <QFile>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

void PreferencesFixture::SetUp()
{
    InkoraFixture::SetUp();
    m_delegate = std::make_unique<AppDelegate>();
    m_delegate->prepareUserDefaults();
    MRKOUtils::userDefaults().setBool(true, QStringLiteral("FirstTimeRun")); // no welcome window
    // This runs after the first-run flag is set, so the live settings match the defaults the test
    // starts from.
    m_delegate->updateAllSettings();
}

void PreferencesFixture::TearDown()
{
    // The shared preferences controller is reset before the delegate goes, so the next test builds
    // a new pane.
    MRKOPreferencesViewController::resetShared();
    m_delegate.reset();
    InkoraFixture::TearDown();
}

void PreferencesFixture::showOverlay()
{
    // Launch comes first and the main queue is drained after it, so the action that shows the
    // overlay finds the launched state.
    m_delegate->applicationDidFinishLaunching();
    drainMainQueue();
    m_delegate->performAction(QStringLiteral("runInkora:"), nullptr);
    drainMainQueue();
}

QVariant PreferencesFixture::stored(const QString &key)
{
    // Scheduled writes are flushed first; otherwise the file could lag behind the defaults. A file
    // that can't be opened gives a null QVariant.
    writeScheduledSettings();
    QFile file(MRKOUtils::userDefaults().filePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return platform::PropertyList::parse(file.readAll()).value.toMap().value(key);
}

QVariant PreferencesFixture::current(const QString &key)
{
    return MRKOUtils::userDefaults().objectForKey(key);
}

namespace {
QPoint pointFor(inkora::PrefSlider &slider, double value)
{
    // Wide enough for every step to have pixels of its own.
    const int width = std::max(300, 4 * slider.maximum() + 60);
    if (slider.width() != width)
        slider.resize(width, slider.sizeHint().height());
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = Qt::Horizontal;
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    const QRect groove = slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, &slider);
    const QRect handle = slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
    // The handle's centre can travel only the groove's width minus one handle width.
    const int span = groove.width() - handle.width();
    // The value is mapped onto the slider's integer range: on a range of 0 to 400 with a maximum
    // of 100, a value of 200 gives position 50.
    const int position = int(std::lround((value - slider.minimumValue()) /
                                         (slider.maximumValue() - slider.minimumValue()) * slider.maximum()));
    const int x = QStyle::sliderPositionFromValue(slider.minimum(), slider.maximum(), position, span);
    // Half a handle is added so the point lands on the handle's centre, vertically halfway down
    // the slider.
    return {groove.x() + handle.width() / 2 + x, slider.height() / 2};
}
} // namespace

void PreferencesFixture::pressAt(inkora::PrefSlider &slider, double value)
{
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, pointFor(slider, value));
}

void PreferencesFixture::dragTo(inkora::PrefSlider &slider, double value)
{
    // The move carries no button of its own but has the left button held, so the slider takes it
    // as a drag.
    QMouseEvent move(QEvent::MouseMove, pointFor(slider, value), slider.mapToGlobal(pointFor(slider, value)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&slider, &move);
}

void PreferencesFixture::release(inkora::PrefSlider &slider)
{
    // The release is sent at the slider's current value, so it doesn't move the handle again.
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, pointFor(slider, slider.doubleValue()));
}

void PreferencesFixture::clickAt(inkora::PrefSlider &slider, double value)
{
    pressAt(slider, value);
    release(slider);
}

void PreferencesFixture::click(QAbstractButton &button)
{
    button.click();
}
