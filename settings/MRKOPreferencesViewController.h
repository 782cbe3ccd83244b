#pragma once

#include "foundation/SrgbColor.h"
#include "platform/Layer.h"
#include "platform/NotificationCenter.h"
#include "settings/FontMenus.h"
#include "settings/PreferenceControls.h"
#include "settings/PreferencePreviews.h"
#include "settings/WholeSettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QScrollArea;
namespace platform {
class LayerWidget;
class ShapeLayer;
} // namespace platform
namespace inkora {
class PrefSlider;
} // namespace inkora

/// How a settings preset is loaded: its settings, its shortcuts then its settings, or its shortcuts alone.
enum MRKOPresetLoadType : int {
    MRKOPresetLoadTypeSettings = 0,
    MRKOPresetLoadTypeSettingsAndShortcuts = 1,
    MRKOPresetLoadTypeShortcuts = 2,
};

inline const QString kMRKOUpdateFlashlightSliderNotification = QStringLiteral("MRKOUpdateFlashlightSliderNotification");
inline const QString kMRKOUpdateSemiTransparentNotification = QStringLiteral("MRKOUpdateSemiTransparentNotification");
inline const QString kMRKOUpdateEraserSizeSliderNotification = QStringLiteral("MRKOUpdateEraserSizeSliderNotification");
inline const QString kMRKODefaultFontChangedNotification = QStringLiteral("MRKODefaultFontChangedNotification");

/// The Preferences pane: one control per setting in a scrolled tall container, each writing its key and having the
/// live copy follow; and the operations on the settings as a whole (the key list, presets, Restore Defaults).
/// One instance for the process; main thread only.
class MRKOPreferencesViewController final : public QWidget
{
    Q_OBJECT
public:
    /// The one pane, made with its controls on first use.
    [[nodiscard]] static MRKOPreferencesViewController &sharedController();
    /// Whether the pane has been made.
    [[nodiscard]] static bool hasSharedController();
    /// Ends the pane and its observers, as a new process has none; for test fixtures.
    static void resetShared();
    ~MRKOPreferencesViewController() override;

    [[nodiscard]] QWidget *containerView() const { return m_containerView; }
    [[nodiscard]] QScrollArea *scrollView() const { return m_scrollView; }
    /// The layer over the whole pane (points, y up) in which the click highlights and the eraser ring show.
    [[nodiscard]] const platform::LayerPtr &overlayLayer() const;

    // Settings as a whole
    /// The 104 fixed keys, then "wb_%ld" and "wbHidden_%ld" for every canvas; built anew at every call.
    [[nodiscard]] QStringList settingsKeys() const { return inkora::WholeSettings::settingsKeys(); }
    /// Every listed key falls back to its registered default; no synchronise.
    void removeSettingsObjectsFromUserDefaults() { inkora::WholeSettings::removeSettingsObjectsFromUserDefaults(); }
    /// The listed settings and the shortcuts' preset as a binary property list; null when it cannot be written.
    [[nodiscard]] std::optional<QByteArray> collectAllPreferences() const
    {
        return inkora::WholeSettings::collectAllPreferences();
    }
    /// Applies a preset after checking all of it; a preset it refuses changes nothing and is logged once.
    /// Returns whether anything was applied.
    bool applySettingsWithPresetLoadType(const QVariant &preset, int loadType)
    {
        return m_wholeSettings->applySettingsWithPresetLoadType(preset, loadType);
    }
    void restoreDefaults() { m_wholeSettings->restoreDefaults(); }
    /// Sets every control from the stored and live values.
    void reloadAllPreferences() { m_controls->reloadAllPreferences(); }
    /// Refreshes what depends on settings outside the pane.
    void updateExtras() { m_wholeSettings->updateExtras(); }

    // Colours of the colour buttons; no colour while their key holds none.
    [[nodiscard]] inkora::SrgbColor colorTextForeground() const { return m_controls->colorTextForeground(); }
    [[nodiscard]] inkora::SrgbColor colorTextBackground() const { return m_controls->colorTextBackground(); }
    [[nodiscard]] inkora::SrgbColor colorTimerBackground() const { return m_controls->colorTimerBackground(); }
    [[nodiscard]] inkora::SrgbColor colorBadgeBackground() const { return m_controls->colorBadgeBackground(); }
    [[nodiscard]] inkora::SrgbColor colorFlashlightBackground() const
    {
        return m_controls->colorFlashlightBackground();
    }

    // Value refreshers
    void updateFlashlightSlider() { m_controls->updateFlashlightSlider(); }
    void updateFlashlightRatioSlider() { m_controls->updateFlashlightRatioSlider(); }
    void updateMagnifySlider() { m_controls->updateMagnifySlider(); }
    void updateArrowHeadSlider() { m_controls->updateArrowHeadSlider(); }
    void updateConstantArrowHeadSlider() { m_controls->updateConstantArrowHeadSlider(); }
    void updateSmoothEdgesSlider() { m_controls->updateSmoothEdgesSlider(); }
    void updateEraserSizeSlider() { m_controls->updateEraserSizeSlider(); }
    void updateFlashlightAndMagnifySliders() { m_controls->updateFlashlightAndMagnifySliders(); }
    void updateSemiTransparent() { m_controls->updateSemiTransparent(); }
    void loadCustomClearMask() { m_controls->loadCustomClearMask(); }
    void updateFontSizeMenu() { m_controls->updateFontSizeMenu(); }
    void updateBadgeFontSizeMenu() { m_controls->updateBadgeFontSizeMenu(); }
    void updateFontsMenu() { m_fontMenus->updateFontsMenu(); }
    void updateFontFacesMenu() { m_fontMenus->updateFontFacesMenu(); }

    // Set-default buttons
    void setDefaultMagnifyScale() { m_controls->setDefaultMagnifyScale(); }
    void setDefaultSmoothEdges() { m_controls->setDefaultSmoothEdges(); }
    void setDefaultFlashlightRadius() { m_controls->setDefaultFlashlightRadius(); }
    void setDefaultFlashlightRatio() { m_controls->setDefaultFlashlightRatio(); }
    void setDefaultArrowHead() { m_controls->setDefaultArrowHead(); }
    void setDefaultFontSize() { m_controls->setDefaultFontSize(); }
    void setDefaultFont() { m_fontMenus->setDefaultFont(); }

    // Refreshers of what lies outside the pane
    void updateBigBallIfNeeded() { inkora::WholeSettings::updateBigBallIfNeeded(); }
    void updateOverallShadowIfNeeded() { inkora::WholeSettings::updateOverallShadowIfNeeded(); }
    void updateWhiteBackIfNeeded() { inkora::WholeSettings::updateWhiteBackIfNeeded(); }
    void updateEventTapMonitor() { inkora::WholeSettings::updateEventTapMonitor(); }

    // Previews
    void previewArrow() { m_previews->previewArrow(); }
    void previewText() { m_previews->previewText(); }
    /// `type`: what moved the slider (an `inkora::SliderEvent`).
    void previewEraser(int type) { m_previews->previewEraser(type); }
    void previewFlashlight(int type) { m_previews->previewFlashlight(type); }
    void updatePreviewFlashlight() { m_previews->updatePreviewFlashlight(); }
    /// The click highlights at a point of the pane (points, y up).
    void blinkForPoint(QPointF point) { m_previews->blinkForPoint(point); }
    void blinkForPointCircle(QPointF point) { m_previews->blinkForPointCircle(point); }
    [[nodiscard]] const std::shared_ptr<platform::ShapeLayer> &eraserPreviewLayer() const
    {
        return m_previews->eraserPreviewLayer();
    }

    /// The help text of the control whose action is the selector; "No Description" for any other.
    [[nodiscard]] static QString prefDescriptionWithSEL(const QString &selector);
    /// Asks where to save and writes the pane as a one-page PDF.
    void saveAsPDF();
    /// Writes the container as a one-page PDF of its size in points over the appearance's grey; false on failure.
    bool writePDF(const QString &path) const;

    /// Ends every canvas's lower third and opens the lower-third settings window.
    static void openLowerThirdSettings();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    MRKOPreferencesViewController();

    void viewDidLoad();
    void connectActions();
    void checkBoxAction(QCheckBox *box);
    void radioAction(QButtonGroup *group, int tag);
    void popUpAction(QComboBox *popUp);
    void sliderAction(inkora::PrefSlider *slider);
    void clearScreenWhenHides(QCheckBox *box);
    void saveBeforeQuitAction(QCheckBox *box);
    void customClearPreserveTypeAction();
    void magnificationSliderAction(inkora::PrefSlider *slider);
    void splashSelected(int tag);
    void loadFonts() { m_fontMenus->loadFonts(); }
    void openLowerThirdSettingsAction();
    void flashlightBackgroundColorAction();
    [[nodiscard]] qint64 collectCustomClearMask() const;
    /// The active tool bar's opacity button follows semi-transparent drawing.
    static void updateToolBarOpacityButton() { inkora::PreferenceControls::updateToolBarOpacityButton(); }

    template <class T> [[nodiscard]] T *outlet(const char *name) const { return findChild<T *>(QLatin1String(name)); }

    QScrollArea *m_scrollView = nullptr;            // child
    QWidget *m_containerView = nullptr;             // child of the scroll view
    platform::LayerWidget *m_overlayView = nullptr; // child; lets input through
    bool m_reloading = false;
    std::vector<platform::ObserverToken> m_observers;
    std::unique_ptr<inkora::FontMenus> m_fontMenus;
    std::unique_ptr<inkora::PreferencePreviews> m_previews;
    std::unique_ptr<inkora::PreferenceControls> m_controls;
    std::unique_ptr<inkora::WholeSettings> m_wholeSettings;
};
