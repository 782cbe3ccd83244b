#pragma once

#include "platform/OpenPanel.h"

#include <QList>

#include <functional>

namespace platform {

/// Answers with scripted paths (empty: the user cancels) and records the options of each panel. While it is open it
/// runs `whileOpen`, as a panel's loop runs what the main queue holds meanwhile.
class FakeOpenPanel final : public OpenPanel
{
public:
    [[nodiscard]] QStringList runModal(const Options &options) override
    {
        requests.append(options);
        if (whileOpen)
            whileOpen();
        return answer;
    }

    QStringList answer;
    std::function<void()> whileOpen;
    QList<Options> requests;
};

} // namespace platform
