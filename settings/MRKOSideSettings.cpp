/*
 * Builds the Troubleshooting panel: three check boxes, each backed by one user-defaults key, plus
 * buttons to open the log, reset and close. A click writes the box's state, synchronizes the
 * defaults, then has the logging or the settings shell act on it. relaodSettings goes the other
 * way, from the defaults to the boxes. Reset removes the three keys and runs both directions
 * again. settingsPopover wraps a panel in a popover that the panel can close.
 */
#include "settings/MRKOSideSettings.h"

#include "foundation/MRKOUtils.h"
#include "foundation/MRKOUtilsAux.h"
#include "platform/Defaults.h"
#include "platform/Popover.h"
#include "settings/SettingsShell.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These three keys make up supplementarySettingsKeys, so Reset touches only them.
const QString kEnableLog = QStringLiteral("EnableLog");
const QString kAllowDrawBaseLayer = QStringLiteral("AllowDrawBaseLayer");
const QString kDrawCroppedChunks = QStringLiteral("DrawCroppedChunks");

platform::Defaults &defaults()
{
    return MRKOUtils::userDefaults();
}

} // namespace

MRKOSideSettings::MRKOSideSettings(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MRKOSideSettings"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Troubleshooting"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    m_enableLog = new QCheckBox(QStringLiteral("Write a log file"), this);
    m_enableLog->setObjectName(QStringLiteral("enableLog"));
    m_useCustomDrawLayer = new QCheckBox(QStringLiteral("Draw finished drawings into one base layer"), this);
    m_useCustomDrawLayer->setObjectName(QStringLiteral("useCustomDrawLayer"));
    m_drawChunks = new QCheckBox(QStringLiteral("Keep only the drawn part of each drawing"), this);
    m_drawChunks->setObjectName(QStringLiteral("drawChunks"));
    for (QCheckBox *box : {m_enableLog, m_useCustomDrawLayer, m_drawChunks})
        layout->addWidget(box);
    auto *buttons = new QHBoxLayout;
    auto *open = new QPushButton(QStringLiteral("Open Log"), this);
    open->setObjectName(QStringLiteral("openLogButton"));
    auto *reset = new QPushButton(QStringLiteral("Reset"), this);
    reset->setObjectName(QStringLiteral("resetButton"));
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    buttons->addWidget(open);
    buttons->addStretch(1);
    buttons->addWidget(reset);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // clicked, unlike toggled, is not emitted by setChecked, so relaodSettings updating the boxes
    // writes nothing back.
    connect(m_enableLog, &QCheckBox::clicked, this, &MRKOSideSettings::enableLogAction);
    connect(m_useCustomDrawLayer, &QCheckBox::clicked, this, &MRKOSideSettings::useCustomDrawLayerAction);
    connect(m_drawChunks, &QCheckBox::clicked, this, &MRKOSideSettings::drawChunksAction);
    connect(open, &QPushButton::clicked, this, &MRKOSideSettings::openLog);
    connect(reset, &QPushButton::clicked, this, &MRKOSideSettings::resetSettings);
    connect(close, &QPushButton::clicked, this, &MRKOSideSettings::closePopover);
    adjustSize();
    // Runs last, so the boxes show the stored values as soon as they exist.
    relaodSettings();
}

QStringList MRKOSideSettings::supplementarySettingsKeys()
{
    return {kEnableLog, kAllowDrawBaseLayer, kDrawCroppedChunks};
}

void MRKOSideSettings::removeSupplementarySettingsObjectsFromUserDefaults()
{
    for (const QString &key : supplementarySettingsKeys())
        defaults().removeObjectForKey(key);
}

void MRKOSideSettings::relaodSettings()
{
    m_enableLog->setChecked(defaults().boolForKey(kEnableLog));
    // Both drawing keys are stored as integers; any nonzero value checks the box.
    m_useCustomDrawLayer->setChecked(defaults().integerForKey(kAllowDrawBaseLayer) != 0);
    m_drawChunks->setChecked(defaults().integerForKey(kDrawCroppedChunks) != 0);
    // The chunks box is enabled only while the base layer box is checked, both here and after each
    // click on it.
    m_drawChunks->setEnabled(m_useCustomDrawLayer->isChecked());
}

void MRKOSideSettings::enableLogAction()
{
    defaults().setBool(m_enableLog->isChecked(), kEnableLog);
    defaults().synchronize();
    MRKOUtilsAux::logIfNeeded();
}

void MRKOSideSettings::openLog()
{
    MRKOUtils::openLog();
}

void MRKOSideSettings::useCustomDrawLayerAction()
{
    const bool on = m_useCustomDrawLayer->isChecked();
    // The value is written and synchronized before the shell is told to update, and the chunks box
    // follows the new state before the update reaches all controllers.
    defaults().setInteger(on ? 1 : 0, kAllowDrawBaseLayer);
    defaults().synchronize();
    inkora::settingsShell().updateAllowDrawBaseLayer();
    m_drawChunks->setEnabled(on);
    inkora::settingsShell().updateDrawBaseLayerInAllControllers();
}

void MRKOSideSettings::drawChunksAction()
{
    defaults().setInteger(m_drawChunks->isChecked() ? 1 : 0, kDrawCroppedChunks);
    defaults().synchronize();
    inkora::settingsShell().updateDrawCroppedChunks();
}

void MRKOSideSettings::resetSettings()
{
    // The keys are removed and synchronized before the shell updates and before relaodSettings
    // reads them back.
    removeSupplementarySettingsObjectsFromUserDefaults();
    defaults().synchronize();
    inkora::settingsShell().updateAllSettings();
    relaodSettings();
    // updateExtras then refreshes logging and the base layer in every controller from the cleared
    // values.
    updateExtras();
}

void MRKOSideSettings::updateExtras()
{
    MRKOUtilsAux::logIfNeeded();
    inkora::settingsShell().updateDrawBaseLayerInAllControllers();
}

void MRKOSideSettings::closePopover()
{
    // While no popover has been set, Close does nothing.
    if (m_popover)
        m_popover->close();
}

std::unique_ptr<platform::Popover> MRKOSideSettingsPopover::settingsPopover()
{
    auto popover = std::make_unique<platform::Popover>();
    popover->setBehavior(platform::Popover::SemiTransient);
    auto content = std::make_unique<MRKOSideSettings>();
    // The panel gets the popover pointer before its ownership passes to the popover.
    content->setPopover(popover.get());
    popover->setContentWidget(content.release()); // the popover takes it
    return popover;
}
