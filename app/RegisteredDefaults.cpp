/*
 * Hands on the settings table's registered defaults as they come.
 */
#include "app/RegisteredDefaults.h"

#include "foundation/SettingsTable.h"

namespace inkora {

QVariantMap registeredDefaultSettings()
{
    return registeredSettingsDefaults();
}

} // namespace inkora
