#pragma once

// The bookkeeping of the two power channels P1 (torque A times speed B) and P2 (torque C times
// speed D) that the link, the measure pages, the value processing and the view commands share:
// whether the sensors can deliver each one, whether the user has it on and its bar shown, whether
// the second channel of the pair measures speed or angle, and where its angle zeroing stands.
// Process-wide state used only from the user-interface thread.
//
// Position pos is 0 for P1 and 1 for P2.

enum class EPowerSelectionAction
{
    Add = 0,
    Remove = 1,
    ClearFlags = 2, // only clears the on, bar and auxiliary flags of pos
};

// Angle-zero states of a power channel's angle channel.
constexpr int ANGLE_ZERO_IDLE = 0;
constexpr int ANGLE_ZERO_REQUESTED = 1;
constexpr int ANGLE_ZERO_ACTIVE = 2;

// Returns 0 when the availability changed, otherwise a non-zero value.
int MarkP1Available();
int MarkP2Available();
// Nothing available, modes, possible, on and bar flags cleared; selection, angle-zero state and
// option, auxiliary flags and view lock stay.
void ResetPowerChannels();
bool IsP1Available();
bool IsP2Available();
bool IsOnlyP1Available();
bool AreBothPowerChannelsAvailable();
int CountAvailablePowerChannels();
bool IsP1Possible();
bool IsP2Possible();
bool ArePowerChannelsBothPossible();
void BlockPowerChannel(int pos, bool bBlock);
bool IsP1On();
bool IsP2On();
bool IsPowerChannelOn(int pos);
bool AreBothPowerChannelsOn();
bool AreNoPowerChannelsOn();
int CountPowerChannelsOn();
void SwitchPowerChannelOff(int pos, bool bOff);
bool IsPowerBarVisible(int pos);
void SetPowerBarHidden(int pos, bool bHidden);
bool IsP1Selected();
bool IsP2Selected();
void UpdatePowerSelection(int pos, EPowerSelectionAction eAction);
bool IsAngleMode(int pos);
bool IsSpeedMode(int pos);
void SetAngleMode(int pos);
void SetSpeedMode(int pos);
bool GetAngleZeroOption(int pos);
void SetAngleZeroOption(int pos, bool bOff);
bool IsAngleZeroRequested(int pos);
bool IsAngleZeroActive(int pos);
void SetAngleZeroState(int pos, int iValue);
void SetAngleZeroStateAll(int iValue);
bool GetPowerAuxFlag(int pos);
// The auxiliary flag of pos: its power curve is drawn in the diagram, as the pair's speed sensor
// keeps it.
void SetPowerAuxFlag(int pos, bool bSet);
bool IsPowerViewLocked();
void SetPowerViewLock(bool bUnlock);
int SpeedChannelOfTorque(int iChannel);
int TorqueChannelOfSpeed(int iChannel);
int TorqueChannelOfPower(int iChannel);
bool IsPowerChannelIndex(int iChannel);

// Back to the state at program start (everything 0, the view lock set).
void ResetPowerChannelState();
// The raw availability and selection codes (0 none, 1 P1, 2 P2, 3 both), for the settings
// write-back and for tests.
int PowerAvailability();
int PowerSelection();
void SetPowerSelection(int iSelection);
