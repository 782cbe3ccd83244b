#pragma once

#include "foundation/SrgbColor.h"

#include <QtGlobal>

class QString;
class QWidget;

namespace inkora {

/// The controls of a pane showing the stored and live values: reloading them all, the value refreshers, and the
/// set-default buttons, which give a value its registered default back. Controls are found by outlet name in the
/// pane; a missing one is skipped.
class PreferenceControls final
{
public:
    explicit PreferenceControls(QWidget &pane);
    ~PreferenceControls();
    PreferenceControls(const PreferenceControls &) = delete;
    PreferenceControls &operator=(const PreferenceControls &) = delete;

    /// Sets every control from the stored and live values.
    void reloadAllPreferences();

    // Colours of the colour buttons; no colour while their key holds none.
    [[nodiscard]] SrgbColor colorTextForeground() const;
    [[nodiscard]] SrgbColor colorTextBackground() const;
    [[nodiscard]] SrgbColor colorTimerBackground() const;
    [[nodiscard]] SrgbColor colorBadgeBackground() const;
    [[nodiscard]] SrgbColor colorFlashlightBackground() const;

    // Value refreshers
    void updateFlashlightSlider();
    void updateFlashlightRatioSlider();
    void updateMagnifySlider();
    void updateArrowHeadSlider();
    void updateConstantArrowHeadSlider();
    void updateSmoothEdgesSlider();
    void updateEraserSizeSlider();
    void updateFlashlightAndMagnifySliders();
    void updateSemiTransparent();
    void loadCustomClearMask();
    void updateFontSizeMenu();
    void updateBadgeFontSizeMenu();
    void updateWhiteBoardCustomColor();

    // Set-default buttons: the live value takes the registered default and the key goes; no synchronise.
    void setDefaultMagnifyScale();
    void setDefaultSmoothEdges();
    void setDefaultFlashlightRadius();
    void setDefaultFlashlightRatio();
    void setDefaultArrowHead();
    void setDefaultFontSize();

    /// The active tool bar's opacity button follows semi-transparent drawing.
    static void updateToolBarOpacityButton();

private:
    void reloadRadioGroup(const QString &group, qint64 value);
    void selectTag(const char *popUp, qint64 tag);
    void setChecked(const char *box, bool on);
    [[nodiscard]] SrgbColor colourOf(const char *button) const;
    template <class T> [[nodiscard]] T *outlet(const char *name) const;

    QWidget &m_pane; // not owned; owns this
};

} // namespace inkora
