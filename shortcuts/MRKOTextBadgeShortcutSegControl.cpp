/*
 * A two-segment chooser for one text badge: segment 1 keeps the badge's number, and segment 0
 * gives it a custom text edited in a popover. A null string means the number; the stored setting
 * decides the starting segment. Every change (a click, an applied string or a restore) ends in
 * afterChange. afterChange relabels segment 0, writes or removes the setting, and passes the
 * string, or none, to the text badge controller. Closing the popover, however it happens, takes
 * the field's text as the new string.
 */
#include "shortcuts/MRKOTextBadgeShortcutSegControl.h"

#include "foundation/MRKOUtils.h"
#include "objects/MRKOTextBadgeController.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/Popover.h"
#include "shortcuts/ShortcutsTextFields.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBoundaryFinder>

MRKOTextBadgeShortcutSegControl::MRKOTextBadgeShortcutSegControl(qint64 badgeIndex, QWidget *parent)
    : QWidget(parent), m_identifier(MRKOTextBadgeController::keyWithTextBadgeIndex(badgeIndex)), m_tag(badgeIndex)
{
    // The group makes the two checkable buttons exclusive and reports each click by segment id.
    auto *group = new QButtonGroup(this); // child
    for (int segment = 0; segment < 2; ++segment) {
        m_segments[segment] = new QPushButton(this); // child
        m_segments[segment]->setCheckable(true);
        m_segments[segment]->setFocusPolicy(Qt::NoFocus);
        group->addButton(m_segments[segment], segment);
    }
    // Segment 1 stands for the badge's own number.
    m_segments[1]->setText(QString::number(badgeIndex + 1));
    connect(group, &QButtonGroup::idClicked, this, &MRKOTextBadgeShortcutSegControl::segmentHasSeleted);

    const QVariant stored = MRKOUtils::userDefaults().objectForKey(m_identifier);
    // Only a stored string counts; any other stored type leaves m_string null.
    if (stored.typeId() == QMetaType::QString)
        m_string = stored.toString();
    updateLabel();
    // A null m_string, meaning no text was stored, starts on the number segment; anything else
    // starts on the custom one.
    selectSegment(m_string.isNull() ? 1 : 0);
}

MRKOTextBadgeShortcutSegControl::~MRKOTextBadgeShortcutSegControl()
{
    // Detaches first, so no willClose the popover sends from now on reaches popoverWillClose.
    if (m_popover)
        disconnect(m_popover.get(), nullptr, this, nullptr);
}

void MRKOTextBadgeShortcutSegControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Two segments side by side, the custom text's twice as wide as the number's.
    const int split = width() * 2 / 3;
    m_segments[0]->setGeometry(0, 0, split, height());
    m_segments[1]->setGeometry(split, 0, width() - split, height());
}

void MRKOTextBadgeShortcutSegControl::setString(const QString &string)
{
    // A null string stays null, keeping "no custom text" apart from an empty text; anything else
    // is cut to the maximum length.
    m_string = string.isNull() ? QString() : trimStringIfNeeded(string);
}

QString MRKOTextBadgeShortcutSegControl::effectiveString() const
{
    // Only the label falls back to "Custom Badge"; m_string itself stays empty.
    return m_string.isEmpty() ? QStringLiteral("Custom Badge") : m_string;
}

QString MRKOTextBadgeShortcutSegControl::labelForSegment(int segment) const
{
    // Any other segment number gives a null string instead of indexing out of range.
    return segment == 0 || segment == 1 ? m_segments[segment]->text() : QString();
}

QString MRKOTextBadgeShortcutSegControl::trimStringIfNeeded(const QString &string)
{
    if (string.size() <= kMaximumLength)
        return string;
    // Whole characters only: the one that unit 19 belongs to is kept entire.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
    finder.setPosition(kMaximumLength);
    // Moving forward means a character that straddles the limit is kept whole, making the result
    // slightly longer than the limit.
    if (!finder.isAtBoundary())
        finder.toNextBoundary();
    // A negative position, from a finder with no boundary left to move to, keeps the whole string.
    const qsizetype end = finder.position() < 0 ? string.size() : finder.position();
    return string.left(end);
}

void MRKOTextBadgeShortcutSegControl::segmentHasSeleted(int segment)
{
    // Closing an open popover first commits its text through popoverWillClose.
    closePopover();
    selectSegment(segment);
    if (segment == 0) {
        // Only a null string takes the default text; an existing custom text is kept for editing.
        if (m_string.isNull())
            setString(defaultText());
        // Opened once the click that chose the segment is over.
        platform::DispatchQueue::main().async([self = QPointer<MRKOTextBadgeShortcutSegControl>(this)] {
            if (self)
                self->makeTextFieldPopover();
        });
    } else {
        // Choosing the number drops the custom text, and afterChange then removes the setting.
        m_string = QString();
    }
    // A new badge is stored with its starting text at once, before any editing.
    afterChange();
}

void MRKOTextBadgeShortcutSegControl::applyAdjustmentWithString(const QString &string)
{
    // An empty string counts as none: the number segment is chosen and the setting removed.
    if (!string.isEmpty()) {
        setString(string);
        selectSegment(0);
    } else {
        m_string = QString();
        selectSegment(1);
    }
    afterChange();
}

void MRKOTextBadgeShortcutSegControl::restoreDefaults()
{
    m_string = QString();
    selectSegment(1);
    afterChange();
}

void MRKOTextBadgeShortcutSegControl::selectSegment(int segment)
{
    m_selectedSegment = segment;
    // setChecked does not emit idClicked, so selecting in code does not re-enter
    // segmentHasSeleted.
    m_segments[segment]->setChecked(true);
}

void MRKOTextBadgeShortcutSegControl::updateLabel()
{
    m_segments[0]->setText(effectiveString());
}

void MRKOTextBadgeShortcutSegControl::afterChange()
{
    updateLabel();
    saveStringIfNeeded();
    // A null string is passed as nullopt, telling the badge controller there is no custom text.
    MRKOTextBadgeController::textBadgeController().updateStringForTextBadgeIndex(
        m_string.isNull() ? std::nullopt : std::optional<QString>(m_string), m_tag);
}

void MRKOTextBadgeShortcutSegControl::saveStringIfNeeded()
{
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    if (m_string.isNull())
        defaults.removeObjectForKey(m_identifier);
    else
        defaults.setObject(m_string, m_identifier);
    defaults.synchronize();
}

void MRKOTextBadgeShortcutSegControl::makeTextFieldPopover()
{
    closePopover();
    // Replaces any previous popover, which closePopover has just closed.
    m_popover = std::make_unique<platform::Popover>();
    m_popover->setBehavior(platform::Popover::SemiTransient);
    m_popover->setTakesKeyboardFocus(true);
    auto content = std::make_unique<QWidget>();
    content->resize(160, 48);
    auto *field = new QLineEdit(m_string, content.get()); // child
    // The top edge is 48 - 15 - 20 = 13, which puts the field's bottom 15 above the content's
    // bottom.
    field->setGeometry(10, 48 - 15 - 20, 140, 20);        // (10, 15) from the lower left
    field->setAlignment(Qt::AlignCenter);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Return only closes the popover; the closing is what commits the text.
    connect(field, &QLineEdit::returnPressed, this, &MRKOTextBadgeShortcutSegControl::textFieldHasBeenEdited);
    // Focus given to the content passes on to the field.
    content->setFocusProxy(field);
    m_customTextField = field;
    m_popover->setContentWidget(content.release());
    connect(m_popover.get(), &platform::Popover::willClose, this, &MRKOTextBadgeShortcutSegControl::popoverWillClose);
    m_popover->showRelativeToRect(QRectF(0, 0, width(), height()), this, platform::RectEdge::MinY);
}

void MRKOTextBadgeShortcutSegControl::textFieldHasBeenEdited()
{
    closePopover();
}

void MRKOTextBadgeShortcutSegControl::closePopover()
{
    if (m_popover)
        m_popover->close();
}

void MRKOTextBadgeShortcutSegControl::popoverWillClose()
{
    const QString text = m_customTextField ? m_customTextField->text() : QString();
    // An empty field falls back to the default text rather than clearing the badge, so the custom
    // segment keeps a string.
    setString(text.isEmpty() ? defaultText() : text);
    // The field belongs to the popover's content, so the pointer is dropped before that content
    // goes.
    m_customTextField = nullptr;
    // The popover is still closing; it goes once control is back in the event loop.
    if (m_popover) {
        disconnect(m_popover.get(), nullptr, this, nullptr);
        // Released from the unique_ptr so that deleteLater alone deletes it.
        m_popover.release()->deleteLater();
    }
    afterChange();
}
