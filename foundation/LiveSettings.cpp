/*
 * Hands out the one process-wide LiveSettings, made on first call.
 */
#include "foundation/LiveSettings.h"

namespace inkora {

LiveSettings &liveSettings()
{
    static LiveSettings settings;
    return settings;
}

} // namespace inkora
