#pragma once

#include <QList>
#include <QString>

class KQTextField;

// The Shortcuts pane's recorder fields as the fields themselves reach them: the pane hands them over, so that a field
// need not know the pane.
namespace inkora {

/// `shortcutsTextFields` of the Shortcuts pane: its recorder fields in pane order. Empty until a pane fills it.
[[nodiscard]] QList<KQTextField *> shortcutsTextFields();
/// The pane hands over its fields; fields that are destroyed drop out of the list by themselves.
void setShortcutsTextFields(const QList<KQTextField *> &fields);

} // namespace inkora
