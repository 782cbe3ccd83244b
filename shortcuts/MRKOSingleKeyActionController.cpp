/*
 * Maps each single-key slot to a key code and an action number. A fixed table gives each slot's
 * key and default action, and one shared controller holds the current actions. The controller is
 * built on first use: it reads each slot's setting and falls back to the table's default when the
 * setting is absent. The static action lookups go through that instance, while the key-code and
 * default lookups read only the table. Setting an action changes only the in-memory list.
 */
#include "shortcuts/MRKOSingleKeyActionController.h"

#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "platform/AlertTurns.h"
#include "platform/Defaults.h"

#include <array>
#include <memory>

namespace {

// One row of the table: the key code that triggers the slot, and the action the slot holds until a
// setting overrides it.
struct Slot
{
    quint16 keyCode;
    quint64 defaultAction;
};

// Indexed by slot number, so the order fixes which key each slot answers to. No key code appears
// twice, so slotForKeyCode finds at most one slot.
const std::array<Slot, MRKOSingleKeyActionController::kSlotCount> kSlots = {{
    {18, 27}, {19, 28}, {20, 29}, {21, 30}, {23, 31}, {22, 32}, {26, 33}, {28, 34}, {25, 35}, {29, 36},
    {13, 47}, {11, 37}, {12, 38}, {0, 39},  {37, 40}, {15, 41}, {14, 42}, {17, 43}, {51, 5},  {30, 4},
    {33, 45}, {3, 6},   {8, 46},  {1, 9},   {16, 14}, {6, 12},  {31, 18}, {34, 44}, {5, 48},  {35, 3},
}};

// Returned by keyCodeOfExtraAction when no slot holds the action.
constexpr quint16 kNoKeyCode = 65535;
// Equals the largest key code in the table, so slotForKeyCode can refuse larger codes before
// scanning.
constexpr quint16 kLastSlotKeyCode = 51; // codes above never reach a slot

} // namespace

namespace {
std::unique_ptr<MRKOSingleKeyActionController> s_shared; // main thread only
}

MRKOSingleKeyActionController &MRKOSingleKeyActionController::sharedActionController()
{
    // Built inside AlertTurns::whileMaking and kept until resetShared; a reference obtained
    // earlier is no longer valid after that call.
    if (!s_shared)
        s_shared.reset(platform::AlertTurns::whileMaking([] { return new MRKOSingleKeyActionController; }));
    return *s_shared;
}

void MRKOSingleKeyActionController::resetShared()
{
    // Drops the controller, so the next sharedActionController call rereads every slot from the
    // settings.
    s_shared.reset();
}

MRKOSingleKeyActionController::MRKOSingleKeyActionController()
{
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    for (quint64 slot = 0; slot < kSlotCount; ++slot) {
        const QString key = keyStringWithSlot(slot);
        // A stored key gives its integer value, even zero; a missing key falls back to the table.
        // For example, slot 0 with no "SingleKeyActionSlot0" setting gets action 27.
        m_actionsArray.append(defaults.objectForKey(key).isValid() ? quint64(defaults.integerForKey(key))
                                                                   : kSlots[slot].defaultAction);
    }
}

quint64 MRKOSingleKeyActionController::actionForSlot(quint64 slot)
{
    // Goes through the shared controller, so the first call builds it and reads the settings.
    return sharedActionController().extraActionWithSingleKeyActionSlot(slot);
}

quint16 MRKOSingleKeyActionController::keyCodeOfAction(quint64 action)
{
    return sharedActionController().keyCodeOfExtraAction(action);
}

QString MRKOSingleKeyActionController::keyStringWithSlot(quint64 slot)
{
    return QStringLiteral("SingleKeyActionSlot%1").arg(slot);
}

quint64 MRKOSingleKeyActionController::defaultActionWithSlot(quint64 slot)
{
    // Out-of-range slots give 0 instead of indexing past the table.
    return slot < kSlotCount ? kSlots[slot].defaultAction : 0;
}

quint16 MRKOSingleKeyActionController::keyCodeForSlot(quint64 slot)
{
    return slot < kSlotCount ? kSlots[slot].keyCode : 0;
}

qint64 MRKOSingleKeyActionController::slotForKeyCode(quint16 keyCode)
{
    // Key code 51 passes this check and is found at slot 18; code 52 returns -1 without scanning.
    if (keyCode > kLastSlotKeyCode)
        return -1;
    for (quint64 slot = 0; slot < kSlotCount; ++slot) {
        if (kSlots[slot].keyCode == keyCode)
            return qint64(slot);
    }
    return -1;
}

quint64 MRKOSingleKeyActionController::extraActionWithSingleKeyActionSlot(quint64 slot) const
{
    // Slots at or past the list's size log a warning and give 0.
    if (slot >= quint64(m_actionsArray.size())) {
        qCWarning(lcShortcuts) << "extraActionWithSingleKeyActionSlot: Slot count exceeded";
        return 0;
    }
    return m_actionsArray[qsizetype(slot)];
}

void MRKOSingleKeyActionController::setExtraActionForSingleKeyActionSlot(quint64 action, quint64 slot)
{
    if (slot >= quint64(m_actionsArray.size())) {
        qCWarning(lcShortcuts) << "setExtraAction:forSingleKeyActionSlot: Slot count exceeded";
        return;
    }
    m_actionsArray[qsizetype(slot)] = action;
}

quint16 MRKOSingleKeyActionController::keyCodeOfExtraAction(quint64 action) const
{
    // indexOf finds the lowest slot holding the action, so when two slots hold the same action
    // only the first one's key is reported. For example, if slots 3 and 7 both hold 30, the result
    // is slot 3's key, 21.
    const qsizetype slot = m_actionsArray.indexOf(action);
    return slot < 0 ? kNoKeyCode : keyCodeForSlot(quint64(slot));
}
