/*
 * Shows the thickness preset shared by all tools, stored under one defaults key, as three bars
 * with one lit. A new preset is picked from a checkable menu of six names, opened by a left
 * release inside the button or by any right release. Choosing a different preset posts
 * kMRKOThicknessChangedNotification, writes and synchronizes the default, repaints the button and
 * sends its action.
 */
#include "tools/MRKOThicknessButton.h"

#include "foundation/MRKOUtils.h"
#include "foundation/NSColor+OnOffColor.h"
#include "foundation/NSImage+ImageNamedWithColor.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "tools/ButtonImage.h"
#include "tools/NSButtonCell+isMouseIn.h"

#include <QMenu>
#include <QMouseEvent>

#include <array>

namespace {

const QString kAllToolsThicknessKey = QStringLiteral("AllToolsThicknessKey");
const std::array<const char *, 6> kPresetTitles = {"Ultralight", "Thin", "Light", "Medium", "Semibold", "Bold"};

} // namespace

MRKOThicknessButton::MRKOThicknessButton(const QString &identifier, QWidget *parent) : MRKOButton(identifier, parent)
{
    m_thickness = quint64(MRKOUtils::userDefaults().integerForKey(kAllToolsThicknessKey));
    update();
}

void MRKOThicknessButton::changeThickness(quint64 preset)
{
    // Choosing the preset already in use returns before anything is posted or saved, so
    // reselecting the checked item sends nothing.
    if (preset == m_thickness)
        return;
    m_thickness = preset;
    platform::NotificationCenter::defaultCenter().post(kMRKOThicknessChangedNotification, this);
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setInteger(qint64(preset), kAllToolsThicknessKey);
    defaults.synchronize();
    update();
    sendAction();
}

void MRKOThicknessButton::popUpMenu()
{
    auto menu = std::make_unique<QMenu>(QString(), this);
    for (size_t preset = 0; preset < kPresetTitles.size(); ++preset) {
        QAction *item = menu->addAction(QString::fromLatin1(kPresetTitles[preset]));
        // Each item carries its index as data, and that index is the preset number, so the order
        // of the titles matters: 0 is Ultralight and 5 is Bold.
        item->setData(qint64(preset));
        item->setCheckable(true);
        // Only the item whose index equals the current preset shows a check; a stored value above
        // 5 leaves every item unchecked.
        item->setChecked(preset == m_thickness);
        connect(item, &QAction::triggered, this, [this, item] { menuItemSelected(item); });
    }
    popUpMenuAtButton(std::move(menu));
}

void MRKOThicknessButton::menuItemSelected(QAction *item)
{
    changeThickness(quint64(item->data().toLongLong()));
}

void MRKOThicknessButton::drawRect(QPainter &painter, const QRectF &rect)
{
    QColor base = OnOffColor::iconOffColor();
    if (isMouseIn::isMouseIn(*this))
        base = isHighlighted() ? OnOffColor::iconPressedOnDarkColor() : OnOffColor::iconOnDarkColor();
    int lit = -1; // which bar stands for the preset
    // Presets 0 to 2 light bar 0, preset 3 lights bar 1, and presets 4 and 5 light bar 2. Above 5,
    // lit stays -1 and no bars are drawn, so only the hover triangle can appear.
    if (m_thickness <= 2)
        lit = 0;
    else if (m_thickness == 3)
        lit = 1;
    else if (m_thickness <= 5)
        lit = 2;
    if (lit >= 0) {
        const std::array<QString, 3> bars = {QStringLiteral("ThicknessMedium1"), QStringLiteral("ThicknessMedium2"),
                                             QStringLiteral("ThicknessMedium3")};
        // All three bar images are drawn into the same rectangle; only the lit one gets the on
        // colour and the others get the base tint.
        for (int bar = 0; bar < 3; ++bar)
            ImageNamedWithColor::drawAlternateInRect(painter,
                                                     inkora::buttonImage(bars[size_t(bar)], devicePixelRatioF()), rect,
                                                     bar == lit ? OnOffColor::iconOnDarkColor() : base);
    }
    // The pop-up triangle is drawn only while the pointer is over the button.
    if (isMouseIn::isMouseIn(*this))
        ImageNamedWithColor::drawAlternateInRect(
            painter, inkora::buttonImage(QStringLiteral("MRKOPopUpTriangle"), devicePixelRatioF()), rect,
            OnOffColor::iconOnDarkColor());
}

void MRKOThicknessButton::mouseDown(QMouseEvent *)
{
    // Unlike other buttons the press keeps a description already due from the pointer's entry.
    highlight(true);
}

void MRKOThicknessButton::mouseUp(QMouseEvent *event)
{
    // On an inside release the highlight is left as it is and the menu opens; an outside release
    // only clears the highlight.
    if (isInside(event, *this))
        popUpMenu();
    else
        highlight(false);
}

void MRKOThicknessButton::rightMouseUp(QMouseEvent *)
{
    // A right release opens the menu without checking where the pointer is.
    popUpMenu();
}
