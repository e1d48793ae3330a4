/*
 * Tests two independent helpers: a moving average over a fixed number of values, and the flags
 * that say which power channels are available, selected and switched on. The ring is a local
 * object in its tests, whereas the power functions work on shared state, so their fixture resets
 * that state around each test.
 */
#include "base/AverageRing.h"
#include "base/PowerChannels.h"

#include <gtest/gtest.h>

namespace
{

double Average(const CAverageRing& ring)
{
    double d = -1.0;
    ring.GetAverage(d);
    return d;
}

// While the window fills, the sum is divided by the number of values so far: 1, 2, 3 give 2. From
// the fifth push on the oldest value drops out, so (2 + 3 + 4 + 5) / 4 = 3.5.
TEST(AverageRing, MeanOfTheLatestValuesOverTheWindow)
{
    CAverageRing ring(4);
    double d = 5.0;
    // An empty ring reports failure and still writes 0, replacing the 5.0.
    EXPECT_FALSE(ring.GetAverage(d));
    EXPECT_EQ(d, 0.0);
    const double adIn[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const double adMean[] = {1, 1.5, 2, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5};
    for (int k = 0; k < 10; ++k)
    {
        ring.Push(adIn[k]);
        EXPECT_DOUBLE_EQ(Average(ring), adMean[k]) << k;
    }
    EXPECT_EQ(ring.GetCount(), 4);
    ring.Clear();
    EXPECT_EQ(ring.GetCount(), 0);
    ring.Push(3.0);
    EXPECT_DOUBLE_EQ(Average(ring), 3.0);
}

TEST(AverageRing, ResizeKeepsTheLatestValues)
{
    CAverageRing ring(8);
    for (int k = 1; k <= 6; ++k)
        ring.Push(k);
    ring.Resize(3); // 4, 5, 6 survive
    EXPECT_EQ(ring.GetCount(), 3);
    EXPECT_DOUBLE_EQ(Average(ring), 5.0);
    ring.Push(10); // 5, 6, 10
    EXPECT_DOUBLE_EQ(Average(ring), 7.0);
    ring.Resize(5); // growing keeps all
    ring.Push(4);   // 5, 6, 10, 4
    EXPECT_DOUBLE_EQ(Average(ring), 6.25);
    // A capacity below 1 is raised to 1, and the newest value, 4, survives.
    ring.Resize(0);
    EXPECT_EQ(ring.GetCapacity(), 1);
    EXPECT_DOUBLE_EQ(Average(ring), 4.0);
}

// A running sum that adds and subtracts 1e9 and 0.1 collects rounding errors. The last 512 pushes
// fill the window with 0.1, so the mean must be 0.1 again to within a few units in the last place.
TEST(AverageRing, ALongRunDoesNotDrift)
{
    CAverageRing ring(512);
    for (int k = 0; k < 200000; ++k)
        ring.Push(k % 2 == 0 ? 1e9 : 0.1);
    for (int k = 0; k < 512; ++k)
        ring.Push(0.1);
    EXPECT_DOUBLE_EQ(Average(ring), 0.1);
}

class PowerChannelsTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetPowerChannelState(); }
    void TearDown() override { ResetPowerChannelState(); }
};

// The first mark returns 0, a repeated one something else, so a caller can tell whether the
// channel was already known.
TEST_F(PowerChannelsTest, AvailabilityMarksAndCounts)
{
    EXPECT_EQ(MarkP1Available(), 0);
    EXPECT_NE(MarkP1Available(), 0);
    EXPECT_TRUE(IsOnlyP1Available());
    EXPECT_EQ(MarkP2Available(), 0);
    EXPECT_NE(MarkP2Available(), 0);
    EXPECT_TRUE(AreBothPowerChannelsAvailable());
    EXPECT_EQ(CountAvailablePowerChannels(), 2);
    BlockPowerChannel(1, false);
    EXPECT_TRUE(IsP2Possible());
    EXPECT_FALSE(IsP1Possible());
}

// The selection is a bit mask: channel index 0 is P1 with value 1, index 1 is P2 with value 2, and
// 3 means both. Removing a channel that is not selected changes nothing.
TEST_F(PowerChannelsTest, SelectionAddsAndRemoves)
{
    UpdatePowerSelection(0, EPowerSelectionAction::Add);
    UpdatePowerSelection(1, EPowerSelectionAction::Add);
    EXPECT_EQ(PowerSelection(), 3);
    SwitchPowerChannelOff(0, false);
    UpdatePowerSelection(0, EPowerSelectionAction::Add); // already full: switches P1's flags off
    EXPECT_EQ(PowerSelection(), 3);
    EXPECT_FALSE(IsP1On());
    UpdatePowerSelection(0, EPowerSelectionAction::Remove);
    EXPECT_EQ(PowerSelection(), 2);
    EXPECT_TRUE(IsP2Selected());
    EXPECT_FALSE(IsP1Selected());
    UpdatePowerSelection(0, EPowerSelectionAction::Remove);
    EXPECT_EQ(PowerSelection(), 2);
}

TEST_F(PowerChannelsTest, ModesAndAngleZeroAcrossAReset)
{
    SwitchPowerChannelOff(0, false);
    SetPowerBarHidden(0, false);
    SetAngleMode(0);
    EXPECT_TRUE(IsAngleMode(0));
    EXPECT_FALSE(IsP1On()) << "angle mode switches the power channel off";
    // The angle zero state must outlive ResetPowerChannels, while availability, angle mode and bar
    // visibility are cleared by it.
    SetAngleZeroState(0, ANGLE_ZERO_ACTIVE);
    MarkP1Available();
    ResetPowerChannels();
    EXPECT_TRUE(IsAngleZeroActive(0));
    EXPECT_FALSE(IsP1Available());
    EXPECT_FALSE(IsAngleMode(0));
    EXPECT_FALSE(IsPowerBarVisible(0));
    EXPECT_TRUE(IsPowerViewLocked());
    EXPECT_EQ(TorqueChannelOfPower(5), 2);
    EXPECT_EQ(SpeedChannelOfTorque(2), 3);
}

} // namespace
