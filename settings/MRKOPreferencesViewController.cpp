/*
 * Builds and runs the preferences pane as one widget shared across the process. sharedController
 * constructs it: the constructor makes the scroll view, the container of controls and a
 * mouse-transparent overlay for previews, and then viewDidLoad attaches the container, connects
 * every control and loads its value. Each control action writes its key to the defaults store,
 * usually synchronising at once. It then either copies the value into the live settings through
 * the key's table row or asks the settings shell for a named update, and may follow with a
 * preview. Notification observers keep sliders and menus in step when the values change elsewhere.
 */
#include "settings/MRKOPreferencesViewController.h"

#include "canvas/Flashlight.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOWhiteBoardCustomColorButton.h"
#include "canvas/MRKOWindowController.h"
#include "canvas/Magnifier.h"
#include "canvas/Overlay.h"
#include "foundation/FoundationShell.h"
#include "foundation/InkoraLog.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSAppearance+isDarkAppearance.h"
#include "foundation/PanePdf.h"
#include "foundation/WheelPastPopUps.h"
#include "objects/MRKOLowerThirdSettings.h"
#include "objects/MRKOTextBadgeController.h"
#include "platform/AlertTurns.h"
#include "platform/Defaults.h"
#include "platform/LayerWidget.h"
#include "platform/PropertyList.h"
#include "platform/SavePanel.h"
#include "platform/Services.h"
#include "settings/MRKOPrefVolumeButton.h"
#include "settings/MRKOPreferencesClipView.h"
#include "settings/MRKOPresetController.h"
#include "settings/MRKOSettingsKeys.h"
#include "settings/PrefSlider.h"
#include "settings/PreferencesBindings.h"
#include "settings/PreferencesLayout.h"
#include "settings/SettingsShell.h"
#include "tools/MRKOBackgroundColorButton.h"
#include "tools/MRKOToolColor.h"
#include "tools/MRKOTools.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <cmath>

using inkora::boundKey;
using inkora::CheckThen;
using inkora::PrefSlider;
using inkora::SliderEvent;

namespace {

// Set by sharedController and cleared by the destructor, so it never keeps pointing at a deleted
// pane.
MRKOPreferencesViewController *s_shared = nullptr;

platform::Defaults &defaults()
{
    return MRKOUtils::userDefaults();
}

inkora::SettingsShell &shell()
{
    return inkora::settingsShell();
}

void applyUpdate(inkora::PreferenceUpdate what)
{
    shell().applyPreferenceUpdate(what);
}

// Collects the canvases of the overlay's window controllers, skipping controllers without a draw
// view.
std::vector<MRKODraw *> canvases()
{
    std::vector<MRKODraw *> result;
    for (MRKOWindowController *controller : inkora::overlay().windowControllersArray()) {
        if (controller->drawView())
            result.push_back(controller->drawView());
    }
    return result;
}

// This is the canvas whose dark overlay is up. The flashlight and magnifier follow-ups act only on
// it and do nothing when there is none.
MRKODraw *canvasWithFlashlight()
{
    return shell().drawViewWithDarkOverlay();
}

struct MaskRow
{
    const char *outlet;
    qint64 bit;
};

// The bits are distinct powers of two, so adding the checked ones equals OR-ing them; e.g. Brush
// and Timer give 66.
const std::array<MaskRow, 6> kMaskRows = {{
    {"customClearPreserveBrush", 2},
    {"customClearPreserveArrow", 4},
    {"customClearPreserveRect", 8},
    {"customClearPreserveText", 16},
    {"customClearPreserveBadges", 32},
    {"customClearPreserveTimer", 64},
}};

// Fade-time codes by slider position, slow to fast.
constexpr std::array<qint64, 9> kFadeCodes = {5, 4, 3, 1, 0, 2, 6, 7, 8};

// A key without a table row is ignored; for the others, runSettingUpdate carries the change out as
// the row says.
void runLiveCopy(const QString &key)
{
    if (const inkora::SettingsKeyRow *row = inkora::settingsKeyRow(key))
        inkora::runSettingUpdate(*row);
}

qint64 fadeCodeForSliderPosition(qint64 position)
{
    return position >= 0 && position < qint64(kFadeCodes.size()) ? kFadeCodes[size_t(position)] : kFadeCodes[0];
}

} // namespace

MRKOPreferencesViewController &MRKOPreferencesViewController::sharedController()
{
    // The first call builds the pane and runs viewDidLoad before returning, so every caller gets a
    // pane whose controls are connected and loaded. The Making guard is held over both steps.
    if (!s_shared) {
        const platform::AlertTurns::Making making;
        s_shared = new MRKOPreferencesViewController; // lives for the process, as its observers do
        s_shared->viewDidLoad();
    }
    return *s_shared;
}

bool MRKOPreferencesViewController::hasSharedController()
{
    return s_shared != nullptr;
}

void MRKOPreferencesViewController::resetShared()
{
    // Afterwards hasSharedController is false and the next sharedController call builds a new
    // pane.
    delete s_shared; // its destructor forgets it
}

MRKOPreferencesViewController::MRKOPreferencesViewController()
    : QWidget(nullptr), m_fontMenus(std::make_unique<inkora::FontMenus>(*this, [this] { previewText(); }))
{
    setObjectName(QStringLiteral("MRKOPreferencesViewController"));
    setWindowTitle(QStringLiteral("Inkora Preferences"));
    resize(640, 720);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scrollView = new QScrollArea(this);
    m_scrollView->setObjectName(QStringLiteral("scrollView"));
    auto *clipView = new MRKOPreferencesClipView; // the scroll area takes it
    m_scrollView->setViewport(clipView);
    clipView->watchPresses();
    layout->addWidget(m_scrollView);
    m_containerView = new QWidget;
    m_containerView->setObjectName(QStringLiteral("containerView"));
    // The controls are built into the container here, before viewDidLoad and connectActions look
    // them up by object name.
    inkora::buildPreferencesContainer(*m_containerView);
    inkora::WheelPastPopUps::install(*m_containerView);
    // The overlay is a child of the pane, not of the scroll area, so previews do not scroll with
    // the content. It ignores the mouse and paints no background, so the controls beneath stay
    // usable and visible.
    m_overlayView = new platform::LayerWidget(this);
    m_overlayView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_overlayView->setAttribute(Qt::WA_NoSystemBackground);
    m_overlayView->setObjectName(QStringLiteral("overlayLayer"));
    m_previews = std::make_unique<inkora::PreferencePreviews>(*this, *m_overlayView);
    m_controls = std::make_unique<inkora::PreferenceControls>(*this);
    // WholeSettings takes the controls object, so m_controls has to exist before this line.
    m_wholeSettings = std::make_unique<inkora::WholeSettings>(*m_controls);
}

MRKOPreferencesViewController::~MRKOPreferencesViewController()
{
    // Only the shared instance clears the pointer; deleting any other pane leaves it as it is.
    if (s_shared == this)
        s_shared = nullptr;
}

const platform::LayerPtr &MRKOPreferencesViewController::overlayLayer() const
{
    return m_overlayView->rootLayer();
}

void MRKOPreferencesViewController::viewDidLoad()
{
    // The container becomes the scroll view's document; the overlay lies over the whole pane.
    m_scrollView->setWidget(m_containerView);
    // The overlay is sized to the whole pane and raised above the scroll area added before it;
    // resizeEvent keeps the size in step afterwards.
    m_overlayView->setGeometry(rect());
    m_overlayView->raise();
    m_overlayView->rootLayer()->setZPosition(100);

    if (auto *link = outlet<QPushButton>("openScreenRecButton"))
        link->setText(MRKOUtils::screenRecordingPrefString());
    if (auto *link = outlet<QPushButton>("openAccesabilityButton"))
        link->setText(MRKOUtils::accesibilityPrefString());
    // A slider that does not end at 0.5 is only logged, not changed.
    if (auto *halo = outlet<PrefSlider>("cursorHaloOpacitySlider"); halo && halo->maximumValue() != 0.5)
        qCWarning(lcSettings) << "viewDidLoad: the cursor halo slider must end at 0.5";

    // The Qt signals connected here (clicked, idClicked, activated) fire on user interaction, not
    // on setChecked or setCurrentIndex. Loading values right after connecting therefore writes
    // nothing back to the store.
    connectActions();
    reloadAllPreferences();

    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    // The observer tokens are kept in m_observers. Each callback captures this pane.
    m_observers.push_back(
        center.addObserver(kMRKOUpdateFlashlightSliderNotification, nullptr,
                           [this](const platform::Notification &) { updateFlashlightAndMagnifySliders(); }));
    m_observers.push_back(center.addObserver(kMRKOUpdateSemiTransparentNotification, nullptr,
                                             [this](const platform::Notification &) { updateSemiTransparent(); }));
    m_observers.push_back(center.addObserver(kMRKOUpdateEraserSizeSliderNotification, nullptr,
                                             [this](const platform::Notification &) { updateEraserSizeSlider(); }));
    // The fonts are loaded before the font-change observer is added, so the menus exist when the
    // first change arrives.
    loadFonts();
    m_observers.push_back(center.addObserver(kMRKODefaultFontChangedNotification, nullptr,
                                             [this](const platform::Notification &) { updateFontsMenu(); }));
    MRKOPresetController &presets = MRKOPresetController::sharedPresets();
    presets.setPreferencesController(this);
    presets.setPrefPreset(outlet<QPushButton>("prefPreset"));
    // A sound's volume button is on while its sound is.
    for (const auto &[sound, volume] : {std::pair{"playKeyboardPress", "volume:KeyboardSoundVolume"},
                                        std::pair{"playMouseClicks", "volume:MouseSoundVolume"}}) {
        auto *box = outlet<QCheckBox>(sound);
        auto *button = outlet<MRKOPrefVolumeButton>(volume);
        if (!box || !button)
            continue;
        // The state is copied once, then kept in step by toggled, which also fires when a reload
        // sets the box.
        button->setState(box->isChecked() ? 1 : 0);
        connect(box, &QCheckBox::toggled, button, [button](bool on) { button->setState(on ? 1 : 0); });
    }
}

void MRKOPreferencesViewController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the overlay covering the whole pane after every resize.
    m_overlayView->setGeometry(rect());
}

void MRKOPreferencesViewController::connectActions()
{
    for (const inkora::CheckBinding &row : inkora::checkBindings()) {
        if (auto *box = outlet<QCheckBox>(row.outlet))
            connect(box, &QCheckBox::clicked, this, [this, box] { checkBoxAction(box); });
    }
    for (const MaskRow &row : kMaskRows) {
        if (auto *box = outlet<QCheckBox>(row.outlet))
            connect(box, &QCheckBox::clicked, this, [this] { customClearPreserveTypeAction(); });
    }
    if (auto *box = outlet<QCheckBox>("ghostModeAtLaunch")) {
        // This box writes a bool under its bound key and synchronises, with no live copy and no
        // follow-up.
        connect(box, &QCheckBox::clicked, this, [box] {
            defaults().setBool(box->isChecked(), boundKey("ghostModeAtLaunch"));
            defaults().synchronize();
        });
    }
    for (QButtonGroup *group : findChildren<QButtonGroup *>())
        connect(group, &QButtonGroup::idClicked, this, [this, group](int tag) { radioAction(group, tag); });
    for (const char *name : inkora::popUpBindings()) {
        if (auto *popUp = outlet<QComboBox>(name))
            connect(popUp, &QComboBox::activated, this, [this, popUp] { popUpAction(popUp); });
    }
    for (PrefSlider *slider : findChildren<PrefSlider *>())
        connect(slider, &PrefSlider::action, this, &MRKOPreferencesViewController::sliderAction);

    if (auto *sizes = outlet<QComboBox>("fontSizesButton")) {
        connect(sizes, &QComboBox::activated, this, [sizes] {
            // The item's text is read as the size, e.g. "48" gives 48; text that is not a number
            // gives 0.
            defaults().setInteger(sizes->currentText().toLongLong(), boundKey("fontSizesButton"));
            defaults().synchronize();
            applyUpdate(inkora::PreferenceUpdate::FontSize);
        });
    }
    if (auto *sizes = outlet<QComboBox>("badgeFontSizesButton")) {
        connect(sizes, &QComboBox::activated, this, [sizes] {
            defaults().setInteger(sizes->currentText().toLongLong(), boundKey("badgeFontSizesButton"));
            defaults().synchronize();
            applyUpdate(inkora::PreferenceUpdate::BadgeFontSize);
        });
    }

    // Connects a push button when it exists; a missing button is skipped.
    const auto button = [this](const char *name, auto slot) {
        if (auto *push = outlet<QPushButton>(name))
            connect(push, &QPushButton::clicked, this, slot);
    };
    button("setDefaultArrowHeadButton", &MRKOPreferencesViewController::setDefaultArrowHead);
    button("setDefaultFlashlightRadiusButton", &MRKOPreferencesViewController::setDefaultFlashlightRadius);
    button("setDefaultFlashlightRatioButton", &MRKOPreferencesViewController::setDefaultFlashlightRatio);
    button("setDefaultSmoothEdgesButton", &MRKOPreferencesViewController::setDefaultSmoothEdges);
    button("setDefaultMagnifyScaleButton", &MRKOPreferencesViewController::setDefaultMagnifyScale);
    button("setDefaultFontButton", &MRKOPreferencesViewController::setDefaultFont);
    button("setDefaultFontSizeButton", &MRKOPreferencesViewController::setDefaultFontSize);
    button("restoreDefaultsButton", &MRKOPreferencesViewController::restoreDefaults);
    button("saveAsPDFButton", &MRKOPreferencesViewController::saveAsPDF);
    button("savePresetAsButton", [] { MRKOPresetController::sharedPresets().savePresetAs(); });
    button("openLowerThirdSettingsButton", &MRKOPreferencesViewController::openLowerThirdSettingsAction);
    button("openAccesabilityButton", [] { MRKOUtils::openPrivacyAccessibilityPreferences(); });
    button("openScreenRecButton", [] { MRKOUtils::openPrivacyScreenRecPreferences(); });
    // The colour buttons store their keys themselves; only the flashlight shade has more to do.
    if (auto *shade = outlet<MRKOBackgroundColorButton>("flashlightBackgroundColor"))
        connect(shade, &MRKOBackgroundColorButton::actionSent, this,
                &MRKOPreferencesViewController::flashlightBackgroundColorAction);
}

void MRKOPreferencesViewController::checkBoxAction(QCheckBox *box)
{
    const QString name = box->objectName();
    // The two mutually exclusive boxes are handled before the table lookup, by handlers that also
    // clear their partner.
    if (name == QLatin1String("clearScreen")) {
        clearScreenWhenHides(box);
        return;
    }
    if (name == QLatin1String("saveBeforeQuit")) {
        saveBeforeQuitAction(box);
        return;
    }
    const inkora::CheckBinding *row = nullptr;
    // The lookup keeps the last matching row. With no match nothing is stored.
    for (const inkora::CheckBinding &candidate : inkora::checkBindings()) {
        if (name == QLatin1String(candidate.outlet))
            row = &candidate;
    }
    if (!row)
        return;
    const QString key = boundKey(row->outlet);
    // The value is stored as 1 or 0 and synchronised before the live copy and the follow-up run.
    defaults().setInteger(box->isChecked() ? 1 : 0, key);
    defaults().synchronize();
    runLiveCopy(key);
    switch (row->then) {
    case CheckThen::Nothing:
        break;
    case CheckThen::OverallShadow:
        updateOverallShadowIfNeeded();
        break;
    case CheckThen::EventTap:
        updateEventTapMonitor();
        break;
    case CheckThen::ArrowPreview:
        previewArrow();
        break;
    case CheckThen::OpacityButton:
        updateToolBarOpacityButton();
        break;
    case CheckThen::FlashlightShape:
        if (MRKODraw *canvas = canvasWithFlashlight())
            canvas->flashlight().updateFlashlight();
        break;
    case CheckThen::FlashlightMagnify:
        if (MRKODraw *canvas = canvasWithFlashlight())
            canvas->flashlight().updateFlashlight();
        break;
    }
}

void MRKOPreferencesViewController::clearScreenWhenHides(QCheckBox *box)
{
    const bool on = box->isChecked();
    defaults().setInteger(on ? 1 : 0, boundKey("clearScreen"));
    // Turning this on while save-before-quit is on unchecks the partner and runs its handler,
    // which writes 0 for it. That handler sees its box off and does not come back, so both end
    // with clearScreen 1 and saveBeforeQuit 0.
    if (auto *partner = outlet<QCheckBox>("saveBeforeQuit"); on && partner && partner->isChecked()) {
        partner->setChecked(false);
        saveBeforeQuitAction(partner);
    }
    // A single synchronise covers both this box's write and the partner's.
    defaults().synchronize();
    applyUpdate(inkora::PreferenceUpdate::ClearScreenWhenHides);
}

void MRKOPreferencesViewController::saveBeforeQuitAction(QCheckBox *box)
{
    const bool on = box->isChecked();
    defaults().setInteger(on ? 1 : 0, boundKey("saveBeforeQuit"));
    // This mirrors clearScreenWhenHides: turning this on clears a checked clear-screen box through
    // its own handler.
    if (auto *partner = outlet<QCheckBox>("clearScreen"); on && partner && partner->isChecked()) {
        partner->setChecked(false);
        clearScreenWhenHides(partner);
    }
    defaults().synchronize();
    applyUpdate(inkora::PreferenceUpdate::SaveBeforeQuit);
}

qint64 MRKOPreferencesViewController::collectCustomClearMask() const
{
    qint64 mask = 0;
    // Adds the bit of each checked box; a missing box counts as unchecked.
    for (const MaskRow &row : kMaskRows) {
        if (const auto *box = outlet<QCheckBox>(row.outlet); box && box->isChecked())
            mask += row.bit;
    }
    return mask;
}

void MRKOPreferencesViewController::customClearPreserveTypeAction()
{
    const qint64 mask = collectCustomClearMask();
    // The live mask and the stored mask are set together, so no separate live copy is needed.
    inkora::liveSettings().customClearScreenMask = mask;
    defaults().setInteger(mask, inkora::liveSettingKey(&inkora::LiveSettings::customClearScreenMask));
    defaults().synchronize();
}

void MRKOPreferencesViewController::radioAction(QButtonGroup *group, int tag)
{
    const QString key = group->objectName(); // a radio group is named by its key
    // The three format groups are handed to their controllers; nothing is written to the store
    // here for them.
    if (key == QLatin1String("ToolColorFormat")) {
        MRKOToolColor::toolColor().setToolColorFormat(quint64(tag));
        return;
    }
    if (key == QLatin1String("BadgeNumeralFormat")) {
        MRKOTextBadgeController::textBadgeController().setNumeralFormat(tag);
        return;
    }
    if (key == QLatin1String("BadgeStaticNumeralFormat")) {
        MRKOTextBadgeController::textBadgeController().setStaticNumeralFormat(tag);
        return;
    }
    // The button's id is stored as an integer under the group's name.
    defaults().setInteger(tag, key);
    defaults().synchronize();
    // What else a group does follows from the live value it sets.
    const inkora::SettingRow *row = inkora::settingRow(key);
    const inkora::LiveField field = row ? row->live.field : inkora::LiveField();
    // The splash group takes no live copy here; splashSelected shows a sample highlight and
    // applies the SplashMethod update instead.
    if (field == inkora::LiveField(&inkora::LiveSettings::splashMethod)) {
        splashSelected(tag);
        return;
    }
    // The follow-ups below run after the live copy, so each one sees the newly chosen value.
    runLiveCopy(key);
    if (row && row->followUp == inkora::SettingFollowUp::KeepTouchBarWithToolbar) {
        // The shown tool bar catches clicks, or stops catching them, for the new choice at once.
        if (MRKOWindowController *controller = inkora::overlay().activeWindowController())
            controller->updatePreventOrderingOverlay();
    } else if (field == inkora::LiveField(&inkora::LiveSettings::magnifyMethod)) {
        if (MRKODraw *canvas = canvasWithFlashlight())
            canvas->magnifier().insertMagnifyLayerDependingOnMethod();
    } else if (field == inkora::LiveField(&inkora::LiveSettings::magnifyMode)) {
        if (MRKODraw *canvas = canvasWithFlashlight())
            canvas->magnifier().magnifyModeChanged();
    } else if (field == inkora::LiveField(&inkora::LiveSettings::whiteBoardColorType)) {
        updateWhiteBackIfNeeded();
    }
}

void MRKOPreferencesViewController::splashSelected(int tag)
{
    // Where the pointer is in the pane, y up; the button's centre when the keyboard chose it.
    QPointF local = mapFromGlobal(QCursor::pos());
    // When the pointer is outside the pane, the sample is placed at the chosen button's centre
    // instead.
    if (!rect().contains(local.toPoint())) {
        if (QAbstractButton *button =
                findChild<QButtonGroup *>(inkora::liveSettingKey(&inkora::LiveSettings::splashMethod))->button(tag))
            local = button->mapTo(this, button->rect().center());
    }
    // y is flipped to the overlay's y-up points, which blinkForPoint and blinkForPointCircle
    // expect.
    const QPointF point(local.x(), height() - local.y());
    // Tag 0 shows a ray burst and tag 1 a growing ring. Other tags show no highlight, but the
    // update is still applied.
    if (tag == 0)
        blinkForPoint(point);
    else if (tag == 1)
        blinkForPointCircle(point);
    applyUpdate(inkora::PreferenceUpdate::SplashMethod);
}

void MRKOPreferencesViewController::popUpAction(QComboBox *popUp)
{
    const qint64 tag = popUp->currentData().toLongLong();
    const QString name = popUp->objectName();
    // The level is set through the shell, and this handler writes no key of its own.
    if (name == QLatin1String("appLevelButton")) {
        shell().setAppLevel(int(qint32(tag)));
        defaults().synchronize(); // stored at once, as every other row of the pane
        return;
    }
    for (const char *outletName : inkora::popUpBindings()) {
        if (name != QLatin1String(outletName))
            continue;
        const QString key = boundKey(outletName);
        defaults().setInteger(tag, key);
        defaults().synchronize();
        // The quick arrow head takes a named update instead of a live copy.
        if (name == QLatin1String("quickArrowHead")) {
            applyUpdate(inkora::PreferenceUpdate::QuickArrowHeadStyle);
        } else {
            runLiveCopy(key);
        }
        if (name == QLatin1String("arrowStyleButton"))
            previewArrow();
    }
}

void MRKOPreferencesViewController::sliderAction(PrefSlider *slider)
{
    const QString name = slider->objectName();
    // The event type is read before the writes and passed on to the previews, which act on press,
    // drag and release.
    const auto type = int(slider->currentEventType());
    // Each slider writes the key bound to it.
    const auto write = [&name](const QVariant &value, bool synchronise = true) {
        defaults().setObject(value, boundKey(name.toLatin1().constData()));
        if (synchronise)
            defaults().synchronize();
    };
    if (name == QLatin1String("eraserSizeSlider")) {
        write(slider->integerValue());
        applyUpdate(inkora::PreferenceUpdate::EraserSize);
        previewEraser(type);
    } else if (name == QLatin1String("limitFPSSlider")) {
        write(slider->integerValue());
        applyUpdate(inkora::PreferenceUpdate::LimitMouseFPS);
    } else if (name == QLatin1String("constantArrowHeadSizeSlider")) {
        write(slider->integerValue());
        applyUpdate(inkora::PreferenceUpdate::ConstantArrowHeadSize);
        previewArrow();
    } else if (name == QLatin1String("arrowHeadSlider")) {
        write(slider->doubleValue());
        applyUpdate(inkora::PreferenceUpdate::ArrowHeadRatio);
        previewArrow();
    } else if (name == QLatin1String("quickArrowSize")) {
        write(slider->doubleValue());
        applyUpdate(inkora::PreferenceUpdate::QuickArrowHeadSize);
    } else if (name == QLatin1String("cursorHaloOpacitySlider")) {
        write(slider->doubleValue());
        applyUpdate(inkora::PreferenceUpdate::CursorHaloOpacity);
        updateBigBallIfNeeded();
    } else if (name == QLatin1String("cursorHaloSizeSlider")) {
        write(slider->integerValue());
        applyUpdate(inkora::PreferenceUpdate::CursorHaloSize);
        updateBigBallIfNeeded();
    } else if (name == QLatin1String("fadeTimeSlider")) {
        // The code is stored, not the position, e.g. position 3 stores code 1.
        write(fadeCodeForSliderPosition(slider->integerValue()));
        applyUpdate(inkora::PreferenceUpdate::FadeTime);
    } else if (name == QLatin1String("flashlightSlider")) {
        // The whole-number radius is stored as a double.
        write(double(slider->integerValue()));
        applyUpdate(inkora::PreferenceUpdate::FlashlightRadius);
        updateFlashlightSlider();
        previewFlashlight(type);
    } else if (name == QLatin1String("smoothEdgesSlider")) {
        write(slider->doubleValue());
        applyUpdate(inkora::PreferenceUpdate::FlashlightEdgeSmoothness);
        previewFlashlight(type);
    } else if (name == QLatin1String("flashLightShape")) {
        // The ratio is stored without synchronising. It reaches the live settings through
        // MRKOUtils before the label is refreshed.
        write(slider->doubleValue(), false);
        MRKOUtils::setFlashLightRatio(slider->doubleValue());
        updateFlashlightRatioSlider();
        previewFlashlight(type);
    } else if (name == QLatin1String("magnifySlider")) {
        magnificationSliderAction(slider);
    }
}

void MRKOPreferencesViewController::magnificationSliderAction(PrefSlider *slider)
{
    const double value = slider->doubleValue();
    inkora::LiveSettings &live = inkora::liveSettings();
    // The live and stored scales are set together, without synchronising.
    live.magnifyScale = value;
    defaults().setDouble(value, boundKey("magnifySlider"));
    // A click (not a drag) also chooses the scale the magnifier toggle goes to.
    if (slider->isClick() && value > 1.0) {
        live.magnifyToggleScale = value;
        defaults().setDouble(value, inkora::liveSettingKey(&inkora::LiveSettings::magnifyToggleScale));
        applyUpdate(inkora::PreferenceUpdate::MagnifyToggleScale);
    }
    updateMagnifySlider();
    // The preview runs only while magnifying is on.
    if (live.useMagnifying)
        previewFlashlight(int(slider->currentEventType()));
}

void MRKOPreferencesViewController::openLowerThirdSettingsAction()
{
    openLowerThirdSettings();
}

void MRKOPreferencesViewController::openLowerThirdSettings()
{
    // Ends the lower-third animation on each canvas and closes the active tool bar's menu before
    // the settings window is shown.
    for (MRKODraw *canvas : canvases())
        canvas->lowerThirdAnimationDidFinished(nullptr);
    if (MRKOTools *toolBar = inkora::overlay().activeToolBar())
        toolBar->closeMenuIfNeeded();
    MRKOLowerThirdSettings::sharedController().showWindow();
}

void MRKOPreferencesViewController::flashlightBackgroundColorAction()
{
    // Only the canvas under the mouse has its flashlight colour updated.
    if (MRKOWindowController *controller = inkora::overlay().windowControllerForMouseLocation();
        controller && controller->drawView())
        controller->drawView()->flashlight().updateFlashlightColorIfNeeded();
    previewFlashlight(int(SliderEvent::None));
}

// ---- Help texts ----

QString MRKOPreferencesViewController::prefDescriptionWithSEL(const QString &selector)
{
    // Both activation entries fill %1 with the line that differs between the with and without tool
    // bar choices.
    const QString activation = QStringLiteral(
        "When option is set to \"Only Show\"\nInkora will be shown without activation that causes\nwindows "
        "reordering and brings itself on front to receive\nkeyboard actions (one key shortcuts for instance).\n "
        "\nWhen you select this option and activate Inkora\n%1\n "
        "\nIt may be useful for a presentation program showing slides\nor for programs with panels that hide\n"
        "when another window takes the keyboard.");
    if (selector == QLatin1String("simulateArrowKeysAction:"))
        return QStringLiteral("This option might be helpful when you are using\npresentation apps that couldn't be "
                              "controlled by Inkora\n but has a feature to change slides using arrow keys on "
                              "keyboard.\n \nThe keystroke will be sent directly to a previous active app.");
    if (selector == QLatin1String("forwardUnusedKeysAction:"))
        return QStringLiteral("This option allows you to route all unused keystrokes to next application.\nFor "
                              "instance you can forward Space or Arrow keys pressing to presentation app.");
    if (selector == QLatin1String("useBrushCursorAction:"))
        return QStringLiteral("This option replaces a standard arrow cursor with a brush cursor.\nThe cursor will "
                              "only appear if Inkora is a foreground app.\nDouble Click on drawing surface can bring "
                              "Inkora on foreground.\n \n However, it will not work over standard Keynote "
                              "presentation.\nBut it will work using \"Play Slideshow in Window\"");
    if (selector == QLatin1String("activationWithToolbarAction:"))
        return activation.arg(QStringLiteral("with tool bar, the keyboard stays with the window in front."));
    if (selector == QLatin1String("activationWithoutToolbarAction:"))
        return activation.arg(QStringLiteral("without tool bar, the keyboard stays with the window in front."));
    // Any selector not listed above gets this fallback text.
    return QStringLiteral("No Description");
}

// ---- The pane as PDF ----

void MRKOPreferencesViewController::saveAsPDF()
{
    // Begin and end bracket the modal panel and run even when no panel exists or the user cancels.
    inkora::foundationShell().beginSaveOperation();
    const QString path =
        platform::services().savePanel
            ? platform::services().savePanel->runModal(QStringLiteral("Inkora Settings"), {QStringLiteral("pdf")})
            : QString();
    // Nothing is written for an empty path, and the result of writePDF is not used.
    if (!path.isEmpty())
        (void)writePDF(path);
    inkora::foundationShell().endSaveOperation();
}

bool MRKOPreferencesViewController::writePDF(const QString &path) const
{
    // Exports the container widget, the scroll view's document, in the look chosen from the pane's
    // palette.
    return inkora::writePanePdf(*m_containerView, path, isDarkAppearance::effectiveAppearanceIsDark(palette()),
                                "saveAsPDF");
}
