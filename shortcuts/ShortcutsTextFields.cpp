/*
 * Keeps the pane's recorder fields in a process-wide list of QPointer. A field destroyed later
 * reads null and is left out of the returned list. Setting the fields replaces the whole list.
 */
#include "shortcuts/ShortcutsTextFields.h"

#include "shortcuts/KQTextField.h"

#include <QPointer>

namespace inkora {

namespace {

QList<QPointer<KQTextField>> &fieldList()
{
    static QList<QPointer<KQTextField>> fields;
    return fields;
}

} // namespace

QList<KQTextField *> shortcutsTextFields()
{
    QList<KQTextField *> fields;
    for (const QPointer<KQTextField> &field : std::as_const(fieldList())) {
        if (field)
            fields.append(field.data());
    }
    return fields;
}

void setShortcutsTextFields(const QList<KQTextField *> &fields)
{
    fieldList().clear();
    for (KQTextField *field : fields)
        fieldList().append(field);
}

} // namespace inkora
