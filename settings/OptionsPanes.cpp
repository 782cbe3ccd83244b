/*
 * Makes the options window's panes on demand, one per row, and caches them in m_panes. A pane is
 * owned when its view is made for it, or shared when a process-wide controller's view is only
 * lent. willShow hooks let a pane refresh itself before it is shown.
 */
#include "settings/OptionsPanes.h"

#include "remote/MRKOUDPController.h"
#include "settings/MRKOOptionsController.h"
#include "settings/MRKOPreferencesViewController.h"
#include "settings/SettingsShell.h"
#include "shortcuts/MRKOShortcutsViewController.h"
#include "tools/MRKOFirstViewController.h"
#include "tools/MRKOTools.h"

// Both row counts must agree, since the cache is indexed by the controller's rows.
static_assert(inkora::OptionsPanes::kRowCount == MRKOOptionsController::kRowCount);

MRKOOptionsPane MRKOOptionsPane::owned(std::unique_ptr<QWidget> view)
{
    MRKOOptionsPane pane;
    // The raw pointer is taken before the move, which leaves view empty.
    pane.m_view = view.get();
    pane.m_owned = std::move(view);
    return pane;
}

MRKOOptionsPane MRKOOptionsPane::shared(QWidget &view)
{
    MRKOOptionsPane pane;
    pane.m_view = &view;
    return pane;
}

namespace inkora {

OptionsPanes::OptionsPanes(ToolsSource tools) : m_tools(std::move(tools)) {}

OptionsPanes::~OptionsPanes() = default;

QWidget *OptionsPanes::paneForRow(int row)
{
    if (!MRKOOptionsController::isPaneRow(row))
        return nullptr;
    std::unique_ptr<MRKOOptionsPane> &pane = m_panes[size_t(row)];
    // A pane is made on the first request, and again whenever it has no view, as with the empty
    // pane from an unknown row.
    if (!pane || !pane->view())
        pane = std::make_unique<MRKOOptionsPane>(makePane(row));
    return pane->view();
}

void OptionsPanes::willShow(int row) const
{
    if (row < 0 || row >= kRowCount)
        return;
    if (const auto &pane = m_panes[size_t(row)]; pane && pane->willShow)
        pane->willShow();
}

// A pane the process shares is lent with MRKOOptionsPane::shared, any other is owned with MRKOOptionsPane::owned.
MRKOOptionsPane OptionsPanes::makePane(int row) const
{
    switch (row) {
    case MRKOOptionsController::kFirstRow: {
        MRKOOptionsPane pane = MRKOOptionsPane::owned(std::make_unique<MRKOFirstViewController>());
        auto *page = static_cast<MRKOFirstViewController *>(pane.view());
        // The tools source is asked each time the pane is shown, so the page gets the current
        // tools controller, or null with no source.
        pane.willShow = [tools = m_tools, page] { page->setToolsViewController(tools ? tools() : nullptr); };
        return pane;
    }

    case MRKOOptionsController::kRemoteRow:
        return MRKOOptionsPane::shared(*MRKOUDPController::sharedController().view());

    case MRKOOptionsController::kShortcutsRow:
        return MRKOOptionsPane::shared(MRKOShortcutsViewController::sharedController());

    case MRKOOptionsController::kPreferencesRow:
        return MRKOOptionsPane::shared(MRKOPreferencesViewController::sharedController());

    case MRKOOptionsController::kFeedbackRow:
        return MRKOOptionsPane::owned(settingsShell().makeFeedbackPane());

    case MRKOOptionsController::kAboutRow:
        return MRKOOptionsPane::owned(settingsShell().makeAboutPane());

    default:
        return {};
    }
}

} // namespace inkora
