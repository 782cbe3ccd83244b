// The panes of the sidebar's rows. Each row's pane is made here the first time the row is chosen; a pane the
// process shares is lent with MRKOOptionsPane::shared, any other is owned with MRKOOptionsPane::owned.

#include "app/MRKOAboutViewController.h"
#include "remote/MRKOUDPController.h"
#include "settings/MRKOOptionsController.h"
#include "settings/MRKOPreferencesViewController.h"
#include "shortcuts/MRKOShortcutsViewController.h"
#include "tools/MRKOFirstViewController.h"
#include "tools/MRKOTools.h"

MRKOOptionsPane MRKOOptionsController::makePane(int row)
{
    switch (row) {
    case kFirstRow: {
        MRKOOptionsPane pane = MRKOOptionsPane::owned(std::make_unique<MRKOFirstViewController>());
        auto *page = static_cast<MRKOFirstViewController *>(pane.view());
        pane.willShow = [this, page] { page->setToolsViewController(toolsViewController()); };
        return pane;
    }

    case kRemoteRow:
        return MRKOOptionsPane::shared(*MRKOUDPController::sharedController().view());

    case kShortcutsRow:
        return MRKOOptionsPane::shared(MRKOShortcutsViewController::sharedController());

    case kPreferencesRow:
        return MRKOOptionsPane::shared(MRKOPreferencesViewController::sharedController());

    case kFeedbackRow:
        return MRKOOptionsPane::owned(std::make_unique<MRKOFeedbackViewController>());

    case kAboutRow:
        return MRKOOptionsPane::owned(std::make_unique<MRKOAboutViewController>());

    default:
        return {};
    }
}
