#pragma once

#include "foundation/EdgeInsets.h"
#include "objects/AttributedString.h"
#include "objects/MRKOPill.h"

#include <optional>

/// Corner styles of a text background.
enum MRKOTextBackgroundCornerStyle : qint64 {
    MRKOTextBackgroundCornerStyleRound = 0,
    MRKOTextBackgroundCornerStyleSharp = 1,
    MRKOTextBackgroundCornerStylePill = 2,
};

/// The model of a text object (tool type 3): typed text, a numeral badge or a timer's text. It holds the text with
/// its fonts, an optional background, and the insets that separate the text from the layer's edges (points).
class MRKOTextPill : public MRKOPill
{
public:
    MRKOTextPill();
    /// A new, initial text object with thickness 20; an invalid background colour means none.
    MRKOTextPill(const inkora::AttributedString &string, const inkora::SrgbColor &color1,
                 const inkora::SrgbColor &color2, quint64 colorType, quint64 direction,
                 const inkora::SrgbColor &backgroundColor);

    static constexpr double kInsetFontDivider = 4.0;
    static constexpr double kInsetPillShapedScale = 3.0;

    [[nodiscard]] const inkora::AttributedString &attributedString() const { return m_attributedString; }
    void setAttributedString(const inkora::AttributedString &string) { m_attributedString = string; }
    /// Just made from a string and not edited yet; never true for a copy or a decoded model.
    [[nodiscard]] bool initialPill() const { return m_initialPill; }
    void setInitialPill(bool initial) { m_initialPill = initial; }
    [[nodiscard]] bool isBadge() const { return m_badge; }
    void setBadge(bool badge) { m_badge = badge; }
    /// Invalid for no background.
    [[nodiscard]] const inkora::SrgbColor &backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const inkora::SrgbColor &color) { m_backgroundColor = color; }
    [[nodiscard]] bool backgroundDisabled() const { return m_backgroundDisabled; }
    void setBackgroundDisabled(bool disabled) { m_backgroundDisabled = disabled; }
    [[nodiscard]] double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius) { m_cornerRadius = radius; }
    [[nodiscard]] bool cutOutBackground() const { return m_cutOutBackground; }
    void setCutOutBackground(bool cutOut) { m_cutOutBackground = cutOut; }
    [[nodiscard]] const inkora::EdgeInsets &textContainerInsets() const { return m_textContainerInsets; }
    void setTextContainerInsets(const inkora::EdgeInsets &insets) { m_textContainerInsets = insets; }
    [[nodiscard]] qint64 textBackgroundCornerStyle() const { return m_cornerStyle; }
    void setTextBackgroundCornerStyle(qint64 style) { m_cornerStyle = style; }

    [[nodiscard]] bool wantsBackground() const { return m_backgroundColor.isValid() && !m_backgroundDisabled; }
    [[nodiscard]] bool needsSharpCorners() const { return m_cornerStyle == MRKOTextBackgroundCornerStyleSharp; }
    [[nodiscard]] bool needsPillShapedCorners() const { return m_cornerStyle == MRKOTextBackgroundCornerStylePill; }
    [[nodiscard]] bool wantsPillLayout() const { return m_badge && wantsBackground() && needsPillShapedCorners(); }
    [[nodiscard]] bool wantsCutOutBackground() const { return m_cutOutBackground && wantsBackground(); }
    /// The font the text renders in.
    [[nodiscard]] QFont font() const;

    /// The insets for the font (the model's own font when none is given); the corner radius that goes with them
    /// is written through `cornerRadius` when it is given. Zero insets and radius 0 without a background.
    [[nodiscard]] inkora::EdgeInsets textContainerInsetsWithFont(const std::optional<QFont> &font,
                                                                 double *cornerRadius) const;
    /// The layer frame for text of the container size: the previous rect's left and top edges stay, the frame grows
    /// down and to the right; canvas points, y up, rounded outwards to whole points.
    [[nodiscard]] static QRectF layerFrameWithInsets(const inkora::EdgeInsets &insets, const QRectF &previousRect,
                                                     QSizeF containerSize);

    [[nodiscard]] bool isEqualToPill(const MRKOPill *other) const override;
    [[nodiscard]] std::shared_ptr<MRKOPill> copy() const override;
    [[nodiscard]] QString archiveClassName() const override;
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    /// Decodes as a text object whatever tool type the archive holds.
    void initWithCoder(platform::KeyedUnarchiver &coder) override;

    /// One handle, at the bottom-right corner of the handles frame.
    void drawHandlesInView(const inkora::HandlesSurface *view) const override;
    [[nodiscard]] MRKOPillHandle handleAtPoint(QPointF point, const QRectF &handlesFrame) const override;

protected:
    [[nodiscard]] bool isKindOfReceiverClass(const MRKOPill &other) const override;

private:
    inkora::AttributedString m_attributedString;
    bool m_initialPill = false;
    bool m_badge = false;
    inkora::SrgbColor m_backgroundColor;
    bool m_backgroundDisabled = false;
    double m_cornerRadius = 0;
    bool m_cutOutBackground = false;
    inkora::EdgeInsets m_textContainerInsets;
    qint64 m_cornerStyle = MRKOTextBackgroundCornerStyleRound;
};
