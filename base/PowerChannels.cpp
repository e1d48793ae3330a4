/*
 * Keeps one process-wide record of the two power channels and answers questions about it through
 * small functions. A channel becomes possible in two steps: it is marked available, and
 * BlockPowerChannel releases it. The on, bar and selection states are kept apart from that, so
 * their queries do not check availability. Functions that take a position reach its slot in the
 * paired arrays through Pos, while availability and selection are single codes that cover both
 * channels.
 */
#include "base/PowerChannels.h"

#include <array>
#include <cstdint>

namespace
{

// Paired arrays hold P1 in slot 0 and P2 in slot 1. The initialisers are the start state that
// ResetPowerChannelState restores.
struct SPowerChannelState
{
    int iAvailability = 0; // 0 none, 1 P1, 2 P2, 3 both
    int iSelection = 0;
    std::array<int, 2> aiAngleZeroState{};
    // Starts at 0, so a channel counts as blocked until BlockPowerChannel releases it.
    std::array<uint8_t, 2> abPossible{};
    std::array<int, 2> aiMode{}; // 0 unset, 1 angle, 2 speed
    std::array<uint8_t, 2> abAngleZeroOption{};
    std::array<uint8_t, 2> abOn{};
    std::array<uint8_t, 2> abBarVisible{};
    std::array<uint8_t, 2> abAux{};
    uint8_t bViewLock = 1;
};

SPowerChannelState g_sPower;

std::size_t Pos(int pos)
{
    // Every value other than 1 lands in slot 0, so the index stays within the two-element arrays.
    return pos == 1 ? 1U : 0U;
}

void ClearPosFlags(int pos)
{
    g_sPower.abOn[Pos(pos)] = 0;
    g_sPower.abBarVisible[Pos(pos)] = 0;
    g_sPower.abAux[Pos(pos)] = 0;
}

} // namespace

int MarkP1Available()
{
    if (g_sPower.iAvailability == 0 || g_sPower.iAvailability == 2)
    {
        g_sPower.iAvailability += 1;
        return 0;
    }
    // With P1 already marked the code is 1 or 3, which returns -1 or 1 and so never the 0 that
    // reports a change.
    return g_sPower.iAvailability - 2;
}

int MarkP2Available()
{
    if (g_sPower.iAvailability == 0 || g_sPower.iAvailability == 1)
    {
        g_sPower.iAvailability += 2;
        return 0;
    }
    // Here the code is 2 or 3, which returns 1 or 2.
    return g_sPower.iAvailability - 1;
}

void ResetPowerChannels()
{
    g_sPower.iAvailability = 0;
    g_sPower.aiMode = {};
    // Marking a channel available again after this is not enough to make it possible: it must also
    // be released again.
    g_sPower.abPossible = {};
    g_sPower.abOn = {};
    g_sPower.abBarVisible = {};
}

bool IsP1Available()
{
    return g_sPower.iAvailability == 1 || g_sPower.iAvailability == 3;
}
bool IsP2Available()
{
    return g_sPower.iAvailability == 2 || g_sPower.iAvailability == 3;
}
bool IsOnlyP1Available()
{
    return g_sPower.iAvailability == 1;
}
bool AreBothPowerChannelsAvailable()
{
    return g_sPower.iAvailability == 3;
}

int CountAvailablePowerChannels()
{
    switch (g_sPower.iAvailability)
    {
    case 0:
        return 0;
    case 1:
    case 2:
        return 1;
    case 3:
        return 2;
    default:
        // Marking and resetting keep the code within 0 to 3, so this is only a fallback.
        return -1;
    }
}

bool IsP1Possible()
{
    return g_sPower.abPossible[0] != 0 && IsP1Available();
}
bool IsP2Possible()
{
    return g_sPower.abPossible[1] != 0 && IsP2Available();
}
bool ArePowerChannelsBothPossible()
{
    return IsP1Possible() && IsP2Possible();
}

void BlockPowerChannel(int pos, bool bBlock)
{
    // Blocking also switches the channel off; releasing it does not switch it back on.
    g_sPower.abPossible[Pos(pos)] = bBlock ? 0 : 1;
    if (bBlock)
        g_sPower.abOn[Pos(pos)] = 0;
}

bool IsP1On()
{
    return g_sPower.abOn[0] != 0;
}
bool IsP2On()
{
    return g_sPower.abOn[1] != 0;
}
bool IsPowerChannelOn(int pos)
{
    return g_sPower.abOn[Pos(pos)] != 0;
}
bool AreBothPowerChannelsOn()
{
    return IsP1On() && IsP2On();
}
bool AreNoPowerChannelsOn()
{
    return !IsP1On() && !IsP2On();
}
int CountPowerChannelsOn()
{
    return (IsP1On() ? 1 : 0) + (IsP2On() ? 1 : 0);
}
// The argument is inverted: false switches the channel on, without a check that it is possible.
void SwitchPowerChannelOff(int pos, bool bOff)
{
    g_sPower.abOn[Pos(pos)] = bOff ? 0 : 1;
}
bool IsPowerBarVisible(int pos)
{
    return g_sPower.abBarVisible[Pos(pos)] != 0;
}
void SetPowerBarHidden(int pos, bool bHidden)
{
    g_sPower.abBarVisible[Pos(pos)] = bHidden ? 0 : 1;
}
bool IsP1Selected()
{
    return g_sPower.iSelection == 1 || g_sPower.iSelection == 3;
}
bool IsP2Selected()
{
    return g_sPower.iSelection == 2 || g_sPower.iSelection == 3;
}

// From selection 1, Add with pos 1 gives 1 | 2 = 3, and Remove with pos 0 then gives 3 & ~1 = 2. A
// selection code outside 0 to 3 is left unchanged.
void UpdatePowerSelection(int pos, EPowerSelectionAction eAction)
{
    const int iBit = pos == 1 ? 2 : 1; // the selection is a two-bit set: 1 P1, 2 P2
    int& rSelection = g_sPower.iSelection;
    switch (eAction)
    {
    case EPowerSelectionAction::Add:
        // Adding to a full selection switches the channel's flags off instead.
        if (rSelection == 3)
            ClearPosFlags(pos);
        else if (rSelection >= 0 && rSelection < 3)
            rSelection |= iBit;
        return;
    case EPowerSelectionAction::Remove:
        if (rSelection >= 0 && rSelection <= 3)
            rSelection &= ~iBit;
        ClearPosFlags(pos);
        return;
    case EPowerSelectionAction::ClearFlags:
        ClearPosFlags(pos);
        return;
    }
}

bool IsAngleMode(int pos)
{
    return g_sPower.aiMode[Pos(pos)] == 1;
}
bool IsSpeedMode(int pos)
{
    return g_sPower.aiMode[Pos(pos)] == 2;
}

// Choosing the angle mode also switches the channel off, and SetSpeedMode does not switch it back
// on.
void SetAngleMode(int pos)
{
    g_sPower.aiMode[Pos(pos)] = 1;
    g_sPower.abOn[Pos(pos)] = 0;
}

void SetSpeedMode(int pos)
{
    g_sPower.aiMode[Pos(pos)] = 2;
}
bool GetAngleZeroOption(int pos)
{
    return g_sPower.abAngleZeroOption[Pos(pos)] != 0;
}
void SetAngleZeroOption(int pos, bool bOff)
{
    g_sPower.abAngleZeroOption[Pos(pos)] = bOff ? 0 : 1;
}
bool IsAngleZeroRequested(int pos)
{
    return g_sPower.aiAngleZeroState[Pos(pos)] == ANGLE_ZERO_REQUESTED;
}
bool IsAngleZeroActive(int pos)
{
    return g_sPower.aiAngleZeroState[Pos(pos)] == ANGLE_ZERO_ACTIVE;
}
void SetAngleZeroState(int pos, int iValue)
{
    g_sPower.aiAngleZeroState[Pos(pos)] = iValue;
}
void SetAngleZeroStateAll(int iValue)
{
    g_sPower.aiAngleZeroState = {iValue, iValue};
}
bool GetPowerAuxFlag(int pos)
{
    return g_sPower.abAux[Pos(pos)] != 0;
}
void SetPowerAuxFlag(int pos, bool bSet)
{
    g_sPower.abAux[Pos(pos)] = bSet ? 1 : 0;
}
bool IsPowerViewLocked()
{
    return g_sPower.bViewLock != 0;
}
// The argument is the inverse of the stored lock: true unlocks the view.
void SetPowerViewLock(bool bUnlock)
{
    g_sPower.bViewLock = bUnlock ? 0 : 1;
}
// A speed channel directly follows its torque channel: 0 gives 1 and 2 gives 3. The index is not
// range-checked.
int SpeedChannelOfTorque(int iChannel)
{
    return iChannel + 1;
}
int TorqueChannelOfSpeed(int iChannel)
{
    return iChannel - 1;
}
// Power channel 4 takes torque channel 0 and 5 takes 2. Other indexes also give 2, so
// IsPowerChannelIndex has to be asked first where the index may be something else.
int TorqueChannelOfPower(int iChannel)
{
    return iChannel == 4 ? 0 : 2;
}
bool IsPowerChannelIndex(int iChannel)
{
    return iChannel == 4 || iChannel == 5;
}

void ResetPowerChannelState()
{
    g_sPower = SPowerChannelState{};
}
int PowerAvailability()
{
    return g_sPower.iAvailability;
}
int PowerSelection()
{
    return g_sPower.iSelection;
}
// Replaces the code for both channels at once; the on, bar and auxiliary flags stay as they are.
void SetPowerSelection(int iSelection)
{
    g_sPower.iSelection = iSelection;
}
