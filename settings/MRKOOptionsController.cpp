/*
 * Builds the options window's side area: a sidebar whose model holds one group item with the
 * eleven children of kChildren, beside a content area that holds one pane at a time from
 * OptionsPanes. The constructor lays out the widgets and calls viewDidLoad, which fills the model,
 * puts separator widgets in place and connects selection changes to outlineViewSelectionDidChange.
 * That handler acts by row. Pane rows go to showPane and are saved to user defaults, and the quit
 * row runs m_terminate. The close-overlay row restores the stored selection and closes the overlay
 * on a later main-queue turn. Row numbers count sidebar rows, so row n shows kChildren[n - 1].
 */
#include "settings/MRKOOptionsController.h"

#include "canvas/CircleMenus.h"
#include "canvas/MRKODraw.h"
#include "foundation/FoundationShell.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSImage+ImageNamedWithColor.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "settings/MRKODragWindowView.h"
#include "settings/OptionsPanes.h"
#include "settings/OptionsSidebar.h"
#include "settings/SettingsShell.h"
#include "tools/MRKOSeparatorRow.h"
#include "tools/MRKOTools.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <array>

namespace {

// User-defaults key: saveSelection stores the last pane row under it and loadSelection reads it
// back.
const QString kOutlineViewSelectionKey = QStringLiteral("OutlineViewSelectionKey");
// Title of the separator rows; itemForRow, heightOfRow, shouldSelectRow and viewDidLoad compare
// titles against it.
const QString kSeparatorItem = QStringLiteral("-");

// One sidebar child: its title, and an image name for rowIcon or null for no icon.
struct RowItem
{
    const char *title;
    const char *image;
};

// Children of the group, rows 1 to 11.
const std::array<RowItem, 11> kChildren = {{
    {"Welcome", nullptr},
    {"-", nullptr},
    {"Remote", "MRKOConnectionsThin"},
    {"Shortcuts", "MRKOKeyboardSmall"},
    {"Preferences", "MRKOGearStroke"},
    {"Feedback", "MRKOMessage"},
    {"About", "MRKOInfo"},
    {"-", nullptr},
    {"Hide Inkora", "MRKOBulbSmall"},
    {"-", nullptr},
    {"Quit Inkora", "MRKOPowerOff"},
}};

// The group's title: viewDidLoad shows it in capitals but keeps it unchanged under Qt::UserRole,
// and itemForRow returns it for row 0.
const QString kGroupTitle = QStringLiteral("Inkora");

// Tints a named image with the colour at the given scale; a null image becomes an empty QIcon, so
// a missing image leaves the row without an icon.
QIcon rowIcon(const QString &name, const QColor &colour, double scale)
{
    const QImage image = ImageNamedWithColor::imageNamedWithColor(name, colour, scale);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

} // namespace

// OptionsPanes gets a callback instead of the tools pointer, so each pane reads whatever
// setToolsViewController last set at the time it asks.
MRKOOptionsController::MRKOOptionsController(QWidget *parent)
    : QWidget(parent), m_panes(std::make_unique<inkora::OptionsPanes>([this] { return toolsViewController(); }))
{
    setObjectName(QStringLiteral("MRKOOptionsController"));
    // Presses here choose rows and work controls; only the drag strip moves a window that moves itself.
    setProperty("mouseDownCanMoveWindow", false);
    // Start size 170 + 520 = 690 wide and 446 high.
    resize(int(kSidebarWidth + kContentWidth), int(kDefaultHeight));
    // The tool panel's window is see-through; the options window is not. The drag strip goes with the sidebar.
    setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *side = new QWidget(this); // the sidebar's superview, with the drag strip over its top
    side->setObjectName(QStringLiteral("sidebarView"));
    side->setFixedWidth(int(kSidebarWidth));
    side->setBackgroundRole(QPalette::Base);
    side->setAutoFillBackground(true);
    auto *sideLayout = new QVBoxLayout(side);
    // A top margin equal to the drag strip's height puts the sidebar below the strip, which
    // viewDidLoad places over the top of `side`.
    sideLayout->setContentsMargins(0, int(MRKODragWindowView::kHeight), 0, 0);
    m_sidebar = new inkora::OptionsSidebar(side);
    m_sidebar->setObjectName(QStringLiteral("sidebar"));
    sideLayout->addWidget(m_sidebar);
    m_dragView = new MRKODragWindowView(side);
    layout->addWidget(side);
    m_contentView = new QWidget(this);
    m_contentView->setObjectName(QStringLiteral("contentView"));
    m_contentLayout = new QVBoxLayout(m_contentView);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives the content area all the width beyond the fixed sidebar.
    layout->addWidget(m_contentView, 1);
    // Default quit action; setTerminateHandler can replace it before the quit row is chosen.
    m_terminate = [] { inkora::settingsShell().terminate(); };
    viewDidLoad();
}

MRKOOptionsController::~MRKOOptionsController()
{
    // A shared pane goes back to its owner; an owned one goes with its record.
    if (m_shownPane && m_shownPane->parentWidget() == m_contentView) {
        m_contentLayout->removeWidget(m_shownPane);
        m_shownPane->hide();
        m_shownPane->setParent(nullptr);
    }
}

void MRKOOptionsController::viewDidLoad()
{
    // The drag strip is in no layout, so its geometry is set by hand here and in resizeEvent, and
    // raise keeps it above the sidebar.
    m_dragView->setGeometry(0, 0, int(kSidebarWidth), int(MRKODragWindowView::kHeight));
    m_dragView->raise();

    m_model = new QStandardItemModel(this);
    auto *group = new QStandardItem(kGroupTitle);
    // Enabled but not selectable, so the header never becomes the selection.
    group->setFlags(Qt::ItemIsEnabled);
    group->setData(kGroupTitle.toUpper(), Qt::DisplayRole); // the header shows its title in capitals
    group->setData(kGroupTitle, Qt::UserRole);
    QFont header = font();
    header.setBold(true);
    header.setPointSizeF(header.pointSizeF() * 0.85);
    group->setFont(header);
    group->setForeground(palette().color(QPalette::PlaceholderText));
    for (const RowItem &child : kChildren) {
        const QString title = QString::fromUtf8(child.title);
        // Separator rows show no text. Their "-" stays under Qt::UserRole, and they are enabled
        // but not selectable.
        auto *item = new QStandardItem(title == kSeparatorItem ? QString() : title);
        item->setData(title, Qt::UserRole);
        item->setFlags(title == kSeparatorItem ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (child.image)
            item->setIcon(
                rowIcon(QString::fromUtf8(child.image), palette().color(QPalette::Text), devicePixelRatioF()));
        group->appendRow(item);
    }
    m_model->appendRow(group);

    // The sidebar asks these static functions for each row's height and whether it may be
    // selected; both count rows with the group as 0.
    m_sidebar->setRowHeight([](int row) { return heightOfRow(row); });
    m_sidebar->setSelectionRule([](int row, const QEvent *event) { return shouldSelectRow(row, event); });
    m_sidebar->setModel(m_model);
    m_sidebar->setIconSize(QSize(18, 18));
    // Expands the group so its eleven children show as rows 1 to 11.
    m_sidebar->expandAll();
    // Starts at 1 because row 0 is the group. With kChildren as given, separator widgets go to
    // rows 2, 8 and 10.
    for (int row = 1; row < kRowCount; ++row) {
        if (itemForRow(row) == kSeparatorItem) {
            auto *separator = new MRKOSeparatorRow(QSize(int(kSidebarWidth), heightOfRow(row)));
            separator->setFixedHeight(heightOfRow(row));
            m_sidebar->setIndexWidget(m_sidebar->indexForRow(row), separator); // the sidebar takes it
        }
    }
    // Puts the tinted logo on row 1, which kChildren leaves without an image.
    updateImageView();
    // Connected last: the selection model only exists once setModel has run, and filling the model
    // before the connection calls no selection handler.
    connect(m_sidebar->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MRKOOptionsController::outlineViewSelectionDidChange);
}

void MRKOOptionsController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Skips taking focus while the quick tour is up, so the sidebar does not take keyboard focus
    // from it.
    if (!inkora::foundationShell().quickTourIsShown())
        m_sidebar->setFocus(Qt::OtherFocusReason);
}

void MRKOOptionsController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Places the strip again after each resize, since no layout manages it.
    m_dragView->setGeometry(0, 0, int(kSidebarWidth), int(MRKODragWindowView::kHeight));
}

QAbstractButton *MRKOOptionsController::openMenu() const
{
    return m_openMenu;
}

MRKOTools *MRKOOptionsController::toolsViewController() const
{
    return m_toolsViewController;
}

void MRKOOptionsController::setToolsViewController(MRKOTools *tools)
{
    m_toolsViewController = tools;
}

void MRKOOptionsController::setOpenMenu(QAbstractButton *button)
{
    m_openMenu = button;
    updateImageView();
}

void MRKOOptionsController::updateImageView()
{
    // Row 1 is the group's child at index kFirstRow - 1 = 0. Before viewDidLoad has made the model
    // there is nothing to set.
    QStandardItem *first = m_model ? m_model->item(0)->child(kFirstRow - 1) : nullptr;
    if (!first)
        return;
    const QImage logo = ImageNamedWithColor::imageNamedWithColor(QStringLiteral("MRKOStatusBar"),
                                                                 palette().color(QPalette::Text), devicePixelRatioF());
    first->setIcon(logo.isNull() ? QIcon() : QIcon(QPixmap::fromImage(logo)));
}

QString MRKOOptionsController::itemForRow(int row)
{
    // Row 0 is the group, and rows 1 to 11 map to kChildren[row - 1]; for example, row 9 gives
    // "Hide Inkora". Any other row gives an empty string.
    if (row == kGroupRow)
        return kGroupTitle;
    if (row < 1 || row >= kRowCount)
        return {};
    return QString::fromUtf8(kChildren[size_t(row - 1)].title);
}

bool MRKOOptionsController::isPaneRow(int row)
{
    switch (row) {
    case kFirstRow:
    case kRemoteRow:
    case kShortcutsRow:
    case kPreferencesRow:
    case kFeedbackRow:
    case kAboutRow:
        return true;
    default:
        return false;
    }
}

// Heights in points: 17 for the group, 15 for separators (rows 2, 8 and 10), 28 for row 1 and 30
// for every other row.
int MRKOOptionsController::heightOfRow(int row)
{
    if (row == kGroupRow)
        return 17;
    if (itemForRow(row) == kSeparatorItem)
        return 15;
    return row == kFirstRow ? 28 : 30;
}

bool MRKOOptionsController::shouldSelectRow(int row, const QEvent *event)
{
    // Rejects the group, rows out of range and separators, whatever the event, including a null
    // one from code.
    if (row <= kGroupRow || row >= kRowCount || itemForRow(row) == kSeparatorItem)
        return false;
    // Key events cannot select these two rows, so moving through the sidebar with the keys never
    // closes the overlay or quits. A click, or code with a null event, still can.
    if (row == kCloseOverlayRow || row == kQuitRow)
        return !(event && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride));
    return true;
}

int MRKOOptionsController::selectedRow() const
{
    const QModelIndexList selected = m_sidebar->selectionModel()->selectedRows();
    // rowForIndex turns the model index back into a sidebar row number.
    return selected.isEmpty() ? -1 : m_sidebar->rowForIndex(selected.first());
}

void MRKOOptionsController::selectRow(int row)
{
    // Applies the same rule with a null event, so code cannot select the group or a separator.
    if (!shouldSelectRow(row, nullptr))
        return;
    const QModelIndex index = m_sidebar->indexForRow(row);
    // ClearAndSelect replaces the selection, which emits selectionChanged and so runs
    // outlineViewSelectionDidChange: selecting a row also carries out what the row does.
    m_sidebar->selectionModel()->setCurrentIndex(index,
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void MRKOOptionsController::saveSelection(int row)
{
    // -1 is selectedRow's answer for no selection.
    if (row == -1)
        return;
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setInteger(row, kOutlineViewSelectionKey);
    // synchronize writes the row out at once.
    defaults.synchronize();
}

bool MRKOOptionsController::loadSelection()
{
    // Only pane rows come back: a stored close-overlay or quit row (from a preset, say) must not act at each
    // opening.
    const qint64 stored = MRKOUtils::userDefaults().integerForKey(kOutlineViewSelectionKey);
    // Rejects negative rows, rows out of range and rows that are not pane rows, such as a stored 9
    // or 11, and clears the selection for them.
    if (stored < 0 || stored >= kRowCount || !isPaneRow(int(stored))) {
        m_sidebar->selectionModel()->clearSelection();
        return false;
    }
    // The selection handler then shows that row's pane and stores the row again.
    selectRow(int(stored));
    return true;
}

void MRKOOptionsController::outlineViewSelectionDidChange()
{
    const int row = selectedRow();
    if (row == -1)
        return;
    if (row == kQuitRow) {
        // Guarded because setTerminateHandler may have set an empty function.
        if (m_terminate)
            m_terminate();
        return;
    }
    if (row == kCloseOverlayRow) {
        (void)loadSelection();
        // Hiding in fade mode destroys the tool panel, and this sidebar with it, while the sidebar still handles the
        // click: the overlay closes once the click is done.
        const QPointer<MRKOOptionsController> self(this);
        // The QPointer lets the block, which runs on a later main-queue turn, skip the close if
        // the controller has been destroyed by then.
        platform::DispatchQueue::main().async([self] {
            if (self)
                self->closeOverlay();
        });
        return;
    }
    // shouldSelectRow lets only pane rows, the close-overlay row and the quit row be selected, and
    // the last two have returned above.
    if (isPaneRow(row)) {
        showPane(row);
        saveSelection(row);
    }
}

void MRKOOptionsController::closeOverlay()
{
    // Closes through the draw view's circle menus when the tools have a draw view; otherwise asks
    // the settings shell to close every drawable screen.
    if (m_toolsViewController && m_toolsViewController->drawView())
        m_toolsViewController->drawView()->circleMenus().closeAllDrawable();
    else
        inkora::settingsShell().closeAllDrawableScreens();
}

QWidget *MRKOOptionsController::paneForRow(int row)
{
    return m_panes->paneForRow(row);
}

QWidget *MRKOOptionsController::shownPane() const
{
    return m_shownPane;
}

void MRKOOptionsController::showPane(int row)
{
    // Null when OptionsPanes has no pane for the row, and nothing changes then.
    QWidget *view = paneForRow(row);
    if (!view)
        return;
    // willShow runs before the early return, so it runs each time the row is chosen, even when its
    // pane is already up.
    m_panes->willShow(row);
    // The same pane is still in this content area, so there is nothing to move.
    if (m_shownPane == view && view->parentWidget() == m_contentView)
        return;
    // A shared pane may have moved to another display's options meanwhile.
    if (m_shownPane && m_shownPane->parentWidget() == m_contentView) {
        m_contentLayout->removeWidget(m_shownPane);
        m_shownPane->hide();
        m_shownPane->setParent(nullptr);
    }
    // Reparenting takes a shared pane out of another controller's content area if it is there.
    view->setParent(m_contentView);
    m_contentLayout->addWidget(view);
    view->show();
    // m_shownPane is a QPointer, so it becomes null if the pane is destroyed elsewhere.
    m_shownPane = view;
}
