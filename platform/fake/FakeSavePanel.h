#pragma once

#include "platform/SavePanel.h"

#include <functional>

namespace platform {

/// Answers with a scripted path (empty: the user cancels) and records what each panel proposed. While it is open it
/// runs `whileOpen`, as a panel's loop runs what the main queue holds meanwhile.
class FakeSavePanel final : public SavePanel
{
public:
    struct Request
    {
        QString proposedName;
        QStringList allowedTypes;
        QString checkBoxTitle;
    };

    [[nodiscard]] QString runModal(const QString &proposedName, const QStringList &allowedTypes) override
    {
        requests.append({proposedName, allowedTypes, {}});
        if (whileOpen)
            whileOpen();
        return answer;
    }

    [[nodiscard]] QString runModalWithCheckBox(const QString &proposedName, const QStringList &allowedTypes,
                                               const QString &checkBoxTitle, bool &checked) override
    {
        requests.append({proposedName, allowedTypes, checkBoxTitle});
        if (whileOpen)
            whileOpen();
        checked = checkBoxAnswer;
        return answer;
    }

    QString answer;
    bool checkBoxAnswer = false;
    std::function<void()> whileOpen;
    QList<Request> requests;
};

} // namespace platform
