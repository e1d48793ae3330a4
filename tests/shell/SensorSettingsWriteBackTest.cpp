// The settings a sensor keeps go the whole way: the link reads them, the measure configuration takes
// them over, and the close writes back only what was changed on the page, byte for byte.

#include "frame/MainFrame.h"

#include "MainFrameFakes.h"
#include "chart/XGraph.h"
#include "display/AFormDiagram.h"
#include "display/GraphicDisplayWnd.h"
#include "ProgramFixture.h"
#include "TempXdgHome.h"
#include "measure/DlgMeasureAdjust.h"
#include "platform/BusyCursor.h"
#include "platform/ScriptedBoxPresenter.h"
#include "ports/MemoryKeyValueStore.h"
#include "ports/PortLists.h"
#include "link/ConnectionChoice.h"
#include "link/SensorWriteBack.h"
#include "protocol/TervikSend.h"
#include "sensorpages/DlgStartUp.h"
#include "base/KombiBox.h"
#include "base/PowerChannels.h"
#include "frame/Tq7App.h"
#include "tests/platform/ProcessEventsUntil.h"
#include "tests/platform/ScopedVariable.h"
#include "tools/sensorsim/SensorSimulator.h"
#include "tools/sensorsim/SimFrameReader.h"
#include "tools/sensorsim/SimHub.h"
#include "tools/sensorsim/SimSensor.h"
#include "tests/link/RecordingPort.h"
#include "ports/PortMan.h"
#include "link/ComPortStates.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace
{

constexpr std::size_t CONTENT_FROM = 7;
constexpr std::size_t CONTENT_TO = 33;

// Frame bytes of a sensor's stored block.
uint8_t FrameByte(const std::string& strBlock, std::size_t nFrameByte)
{
    return static_cast<uint8_t>(strBlock.at(nFrameByte - FRAME_TO_BLOCK));
}

// Frame bytes where two blocks differ in their content.
std::vector<std::size_t> ContentDifferences(const std::string& a, const std::string& b, std::size_t nOffset)
{
    std::vector<std::size_t> differ;
    for (std::size_t n = CONTENT_FROM; n <= CONTENT_TO; ++n)
        if (a.at(n - nOffset) != b.at(n - nOffset))
            differ.push_back(n);
    return differ;
}

// A sensor as this program leaves it: no trigger, no limits, channel A on Y1 and channel B on Y2,
// both curves drawn, and the channel views shown as its software configuration keeps them.
void KeepSettingsAsTheProgramLeavesThem(CSimSensor& rSensor)
{
    std::string block = rSensor.StoredBlock(TERSEND_BLOCKNR_ROTOR_OPERATION).value();
    block[11 - FRAME_TO_BLOCK] = static_cast<char>(0xC0); // start off (a series count of none)
    block[12 - FRAME_TO_BLOCK] = static_cast<char>(0x38);
    block[13 - FRAME_TO_BLOCK] = static_cast<char>(0x58);
    CTervik_Send::TerSend_BlockChecksum(reinterpret_cast<uint8_t*>(block.data()));
    rSensor.StoreBlock(TERSEND_BLOCKNR_ROTOR_OPERATION, block);
}

// The sensor's reply to a block read, as the link receives it.
std::string ReadReply(CSimSensor& rSensor, uint8_t byBlock)
{
    return rSensor.ReadBlockReply(byBlock);
}

// The three blocks a sensor keeps its measurement settings in, as the sensor sends them: kept
// for the close to compare against.
struct SReadBlocks
{
    std::string strStator, strCalib, strRotor;
};

// The link reads the sensor through its main port; the test's write-back keeps its three blocks as
// they were read.
SReadBlocks ReadThroughLink(CSensorBehindMainPort& rPort, CSimSensor& rSensor, CSensorWriteBack& rWriteBack)
{
    SReadBlocks blocks{ReadReply(rSensor, TERSEND_BLOCKNR_STATOR_OPERATION),
                       ReadReply(rSensor, TERSEND_BLOCKNR_ROTOR_CALIB_USER),
                       ReadReply(rSensor, TERSEND_BLOCKNR_ROTOR_OPERATION)};
    EXPECT_TRUE(rPort.ReadSensor(rSensor));
    rWriteBack.StoreStatorOperationBlock(blocks.strStator, 0);
    rWriteBack.StoreRotorUserCalibBlock(blocks.strCalib, 0);
    rWriteBack.StoreRotorOperationBlock(blocks.strRotor, 0);
    return blocks;
}
// The write-back's blocks for its current sensor differ from the read ones in no content byte.
void ExpectNothingToWrite(CSensorWriteBack& rWriteBack, const SReadBlocks& read)
{
    EXPECT_EQ(ContentDifferences(rWriteBack.BuildStatorOperation(), read.strStator, 0), std::vector<std::size_t>{});
    EXPECT_EQ(ContentDifferences(rWriteBack.BuildRotorUserCalib(), read.strCalib, 0), std::vector<std::size_t>{});
    EXPECT_EQ(ContentDifferences(rWriteBack.BuildRotorOperation(), read.strRotor, 0), std::vector<std::size_t>{});
}

class SensorSettingsWriteBack : public CProgramFixture
{
protected:
    void TearDown() override
    {
        CProgramFixture::TearDown();
        ResetPowerChannelState();
    }
};

// Closing the program against the simulated sensor after an optional change on the page; the
// blocks the program wrote, in order.
struct SCloseRun
{
    std::vector<uint8_t> written;
    std::string strStatorBefore, strStatorAfter;
    std::string strRotorBefore, strRotorAfter;
    bool bClosed = false;
};

void ConnectChangeAndClose(const std::function<void(CDlgMeasureAdjust&)>& change, SCloseRun& rRun)
{
    CSensorSimulator simulator;
    std::string strError;
    ASSERT_TRUE(simulator.Start(&strError)) << strError;
    simulator.WithSensor(KeepSettingsAsTheProgramLeavesThem);
    simulator.WithSensor(
        [&](CSimSensor& rSensor)
        {
            rRun.strStatorBefore = rSensor.StoredBlock(TERSEND_BLOCKNR_STATOR_OPERATION).value();
            rRun.strRotorBefore = rSensor.StoredBlock(TERSEND_BLOCKNR_ROTOR_OPERATION).value();
        });
    const std::string strPorts = simulator.SlavePath() + "=Tervik USB sensor interface port";
    const CScopedVariable ports("TQ7_EXTRA_PORTS", strPorts.c_str());

    CTq7App app;
    ASSERT_TRUE(app.InitInstance({"tq7"}));
    CMainFrame& frame = *app.MainFrame();
    CDlgMeasureAdjust* pPage = nullptr;
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return (pPage = frame.ViewAs<CDlgMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST)) != nullptr; }));
    // Connected, and the measure configuration has taken over what the sensor keeps.
    ASSERT_TRUE(ProcessEventsUntil([&] { return pPage->HoldsSettingsOfSensor(0) && !frame.IsBusyCursorShown(); }, 60000))
        << "link state " << frame.COM_GetState();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !frame.StartUpDialog()->isVisible(); }));
    if (change)
        change(*pPage);

    frame.close();
    rRun.bClosed = ProcessEventsUntil([&] { return frame.IsDestroyed(); }, 30000);
    app.ExitInstance(0);
    for (const SSimRequest& request : simulator.Requests())
        if (request.byCode == TERSEND_WRITE_BLOCK && !request.data.empty())
            rRun.written.push_back(static_cast<uint8_t>(request.data[0]));
    simulator.WithSensor(
        [&](CSimSensor& rSensor)
        {
            rRun.strStatorAfter = rSensor.StoredBlock(TERSEND_BLOCKNR_STATOR_OPERATION).value();
            rRun.strRotorAfter = rSensor.StoredBlock(TERSEND_BLOCKNR_ROTOR_OPERATION).value();
        });
}

TEST_F(SensorSettingsWriteBack, ClosingWritesNothingWhenNothingWasChanged)
{
    SCloseRun run;
    ASSERT_NO_FATAL_FAILURE(ConnectChangeAndClose({}, run));
    EXPECT_TRUE(run.bClosed);
    EXPECT_TRUE(run.written.empty()) << run.written.size() << " blocks written, the first "
                                     << (run.written.empty() ? 0 : int{run.written[0]});
    EXPECT_EQ(ContentDifferences(run.strRotorBefore, run.strRotorAfter, FRAME_TO_BLOCK), std::vector<std::size_t>{});
}

// One connection per case: each starts the program against its own simulated sensor.
struct SChangedSettingCase
{
    std::function<void(CDlgMeasureAdjust&)> change;
    // Frame bytes of the stator-operation block that change, with their new values.
    std::vector<std::pair<std::size_t, uint8_t>> statorBytes;
};

void ExpectOnlyTheStatorBlockWritten(const SChangedSettingCase& c)
{
    SCloseRun run;
    ASSERT_NO_FATAL_FAILURE(ConnectChangeAndClose(c.change, run));
    EXPECT_TRUE(run.bClosed);
    EXPECT_EQ(run.written, std::vector<uint8_t>{TERSEND_BLOCKNR_STATOR_OPERATION});
    std::vector<std::size_t> expected;
    for (const auto& [nByte, byValue] : c.statorBytes)
    {
        expected.push_back(nByte);
        EXPECT_EQ(FrameByte(run.strStatorAfter, nByte), byValue) << "frame byte " << nByte;
    }
    EXPECT_EQ(ContentDifferences(run.strStatorBefore, run.strStatorAfter, FRAME_TO_BLOCK), expected);
    EXPECT_EQ(run.strRotorAfter, run.strRotorBefore);
}

TEST_F(SensorSettingsWriteBack, ClosingWritesExactlyTheBlockOfAChangedLowPass)
{
    ExpectOnlyTheStatorBlockWritten(
        {[](CDlgMeasureAdjust& rPage) { rPage.SetLowPassHz(0, 0, 300); }, {{19, 0x01}, {20, 0x2C}}});
}

TEST_F(SensorSettingsWriteBack, ClosingWritesExactlyTheBlockOfAChangedLimit)
{
    // 2.0 as a single, least significant byte first; no decimals.
    ExpectOnlyTheStatorBlockWritten({[](CDlgMeasureAdjust& rPage) { rPage.SetLimit(0, 0, QStringLiteral("2"), QString()); },
                                     {{23, 0x00}, {24, 0x00}, {25, 0x00}, {26, 0x40}}});
}

// The same limit, chosen and typed on the page's own controls.
TEST_F(SensorSettingsWriteBack, ALimitTypedOnThePageIsWrittenBackAtClose)
{
    const auto typeLimit = [](CDlgMeasureAdjust& rPage)
    {
        auto* pMeasurand = rPage.findChild<CKombiBox*>(QStringLiteral("1515"));
        auto* pLower = rPage.findChild<QLineEdit*>(QStringLiteral("1517"));
        ASSERT_NE(pMeasurand, nullptr);
        const int i = pMeasurand->FindItemData(0);
        ASSERT_GE(i, 0) << "channel A offered";
        pMeasurand->setCurrentIndex(i);
        emit pMeasurand->activated(i);
        ASSERT_TRUE(pLower->isEnabled());
        pLower->setFocus();
        QTest::keyClicks(pLower, QStringLiteral("2"));
    };
    ExpectOnlyTheStatorBlockWritten({typeLimit, {{23, 0x00}, {24, 0x00}, {25, 0x00}, {26, 0x40}}});
}

// The settings as stored, taken over by the page and built back into the three blocks: unchanged
// settings give the same bytes, so the close writes nothing.
TEST_F(SensorSettingsWriteBack, StoredSettingsComeBackByteForByte)
{
    struct SCase
    {
        const char* pszName;
        WrittenBytes rotor;
        WrittenBytes stator;
    };
    const std::vector<SCase> cases = {
        {"start over 2.5 on A with one decimal, stop after 30 s, auto-repeat",
         {{11, 0x32}, {14, 0x00}, {15, 0x00}, {16, 0x20}, {17, 0x40}, {18, 30}, {19, 0}, {20, 0}, {21, 0}, {22, 0x20}},
         {}},
        {"five series, stop after 100 measurements",
         {{11, 0xD8}, {14, 5}, {15, 0}, {16, 0}, {17, 0}, {18, 100}, {19, 0}, {20, 0}, {21, 0}},
         {}},
        {"start at a time of day",
         {{11, 0x80}, {14, 0x69}, {15, 0xA4}, {16, 0x2A}, {17, 0x40}},
         {}},
        {"limit 1 on channel A, 1.5 to 9.75",
         {{11, 0xC0}},
         {{23, 0x00}, {24, 0x00}, {25, 0xC0}, {26, 0x3F}, {27, 0x00}, {28, 0x00}, {29, 0x1C}, {30, 0x41}, {31, 0x28}}},
    };

    CTq7App app;
    ASSERT_TRUE(app.InitInstance({"tq7"}));
    CMainFrame& frame = *app.MainFrame();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !frame.IsFrameInitPending(); }));
    auto* pPage = frame.ViewAs<CDlgMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
    ASSERT_NE(pPage, nullptr);
    // The channel views are the main window's, not among what the page takes over: they show as the
    // software configuration of a connected sensor says, the same for every case.
    CSensorBehindMainPort port(frame);
    {
        CSimSensor connected;
        ASSERT_TRUE(port.ReadSensor(connected));
    }
    const uint8_t byViewA = frame.IsChannelViewShown(0) ? 0x10 : 0;
    const uint8_t byViewB = frame.IsChannelViewShown(1) ? 0x10 : 0;

    int32_t iSerialNumber = 200000;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // Each case is a sensor of its own: the page keeps what it holds for a sensor it meets again.
        SSimSensorSettings settings;
        settings.iSerialNumber = ++iSerialNumber;
        CSimSensor sensor(settings);
        KeepSettingsAsTheProgramLeavesThem(sensor);
        EditBlock(sensor, TERSEND_BLOCKNR_ROTOR_OPERATION, c.rotor);
        EditBlock(sensor, TERSEND_BLOCKNR_ROTOR_OPERATION,
                  {{12, static_cast<uint8_t>(0x28 | byViewA)}, {13, static_cast<uint8_t>(0x48 | byViewB)}});
        EditBlock(sensor, TERSEND_BLOCKNR_STATOR_OPERATION, c.stator);

        CSensorWriteBack writeBack(frame);
        const SReadBlocks read = ReadThroughLink(port, sensor, writeBack);
        ASSERT_EQ(frame.LinkView().m_nCountActivePorts, 1);
        ASSERT_GE(read.strRotor.size(), 40u);
        pPage->TakeOverSensorSettings();
        ASSERT_TRUE(pPage->HoldsSettingsOfSensor(0));
        writeBack.AdvanceSensorIndex();
        ExpectNothingToWrite(writeBack, read);
    }
    // The sensor's port is gone: the close has no sensor to write back to.
    frame.COM_ApplyConnectionAftermath(EConnectionAftermath::ActivePortGone);
    frame.close();
    EXPECT_TRUE(ProcessEventsUntil([&] { return frame.IsDestroyed(); }, 30000));
    app.ExitInstance(0);
}
// A torque sensor and its speed sensor on a multi-sensor interface share a start on their power
// channel, a limit on it and the power channel's display; each keeps its own part, and each comes
// back unchanged.
TEST_F(SensorSettingsWriteBack, SettingsOfATorqueAndSpeedPairComeBackByteForByte)
{
    // A multi-sensor interface of a torque sensor and its speed sensor (a quadrature encoder).
    SSimHubSettings hubSettings;
    hubSettings.nUnits = 2;
    hubSettings.bEncoderPairs = true;
    CSimHub hub(hubSettings);
    // The channel views are shown as the sensors' software configuration keeps them.
    const uint8_t byViewA = 0x10;
    const uint8_t byViewB = 0x10;

    // Both: start over the power threshold, auto-repeat; the threshold's value and its two
    // decimals travel with the speed sensor.
    const WrittenBytes startOnPower = {{11, 0x40 | 0x20 | 0x02}, {22, 0x40}};
    SReadBlocks readTorque, readEncoder;
    hub.WithUnit(0,
                 [&](CSimSensor& torque)
                 {
                     EditBlock(torque, TERSEND_BLOCKNR_ROTOR_OPERATION, startOnPower);
                     // Y1, curve drawn, the power channel with 3 decimals, sign, averaging 2, unit 1, on Y5.
                     EditBlock(torque, TERSEND_BLOCKNR_ROTOR_OPERATION,
                               {{12, static_cast<uint8_t>(0x2B | byViewA)}, {13, 0xA5}});
                     readTorque = {ReadReply(torque, TERSEND_BLOCKNR_STATOR_OPERATION),
                                   ReadReply(torque, TERSEND_BLOCKNR_ROTOR_CALIB_USER),
                                   ReadReply(torque, TERSEND_BLOCKNR_ROTOR_OPERATION)};
                 });
    hub.WithUnit(1,
                 [&](CSimSensor& encoder)
                 {
                     EditBlock(encoder, TERSEND_BLOCKNR_ROTOR_OPERATION, startOnPower);
                     // 1.5 kW, least significant byte first; Y2, curve drawn, power on, its bar shown,
                     // its curve drawn.
                     EditBlock(encoder, TERSEND_BLOCKNR_ROTOR_OPERATION,
                               {{12, static_cast<uint8_t>(0x4F | byViewB)},
                                {13, 0x00},
                                {14, 0x00},
                                {15, 0x00},
                                {16, 0xC0},
                                {17, 0x3F}});
                     // A lower limit 0.5 with one decimal on the power channel.
                     EditBlock(encoder, TERSEND_BLOCKNR_STATOR_OPERATION,
                               {{23, 0x00}, {24, 0x00}, {25, 0x00}, {26, 0x3F}, {31, 0x21}});
                     readEncoder = {ReadReply(encoder, TERSEND_BLOCKNR_STATOR_OPERATION),
                                    ReadReply(encoder, TERSEND_BLOCKNR_ROTOR_CALIB_USER),
                                    ReadReply(encoder, TERSEND_BLOCKNR_ROTOR_OPERATION)};
                 });
    std::string strError;
    ASSERT_TRUE(hub.Start(&strError)) << strError;
    const CScopedVariable ports("TQ7_EXTRA_PORTS", (hub.PortPath(0) + "=Tervik USB sensor interface port;" +
                                                    hub.PortPath(1) + "=Tervik USB sensor interface port")
                                                       .c_str());

    // The start-up search activates both sub-units; the link reads their records.
    CTq7App app;
    ASSERT_TRUE(app.InitInstance({"tq7"}));
    CMainFrame& frame = *app.MainFrame();
    ASSERT_TRUE(WaitForTwoActivatedSensors(frame));
    auto* pPage = frame.ViewAs<CDlgMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
    ASSERT_NE(pPage, nullptr);
    ASSERT_EQ(frame.LinkView().m_aSensor[0].m_chQuantityA, 'D');
    ASSERT_EQ(frame.LinkView().m_aSensor[1].m_chQuantityA, 'Y');
    ASSERT_EQ(frame.LinkView().m_aSensor[1].m_byStatorId, 9);
    ASSERT_EQ(frame.LinkView().m_aSensor[1].m_bEncoderSensor, 1);
    ASSERT_EQ(frame.IsChannelViewShown(0) ? 0x10 : 0, byViewA);
    ASSERT_EQ(frame.IsChannelViewShown(1) ? 0x10 : 0, byViewB);

    // The test's own write-back compares with the blocks as the sensors keep them.
    CSensorWriteBack writeBack(frame);
    for (const auto& [iSensor, pRead] : {std::pair{0, &readTorque}, std::pair{1, &readEncoder}})
    {
        writeBack.StoreStatorOperationBlock(pRead->strStator, iSensor);
        writeBack.StoreRotorUserCalibBlock(pRead->strCalib, iSensor);
        writeBack.StoreRotorOperationBlock(pRead->strRotor, iSensor);
    }
    pPage->TakeOverSensorSettings();
    ASSERT_TRUE(pPage->HoldsSettingsOfSensor(0));
    ASSERT_TRUE(pPage->HoldsSettingsOfSensor(1));
    EXPECT_EQ(pPage->Settings().iTrigStartSource, 5) << "P1";
    EXPECT_EQ(pPage->LimitMeasurand(0), 4) << "P1";
    EXPECT_TRUE(IsPowerChannelOn(0));

    writeBack.AdvanceSensorIndex();
    {
        SCOPED_TRACE("torque sensor");
        ExpectNothingToWrite(writeBack, readTorque);
    }
    writeBack.AdvanceSensorIndex();
    {
        SCOPED_TRACE("speed sensor");
        ExpectNothingToWrite(writeBack, readEncoder);
    }

    frame.close();
    EXPECT_TRUE(ProcessEventsUntil([&] { return frame.IsDestroyed(); }, 30000));
    app.ExitInstance(0);
    hub.Stop();
}

// The diagram plots every channel in use against time until the page has axes of its own; then
// it follows them, with each curve drawn only while its box is checked.
TEST_F(SensorSettingsWriteBack, TakenOverAxesFeedTheDiagram)
{
    CTq7App app;
    ASSERT_TRUE(app.InitInstance({"tq7"}));
    CMainFrame& frame = *app.MainFrame();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !frame.IsFrameInitPending(); }));
    auto* pPage = frame.ViewAs<CDlgMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
    auto* pForm = frame.ViewAs<CAFormDiagram>(CMainFrame::VT_DIAGRAM_VIEW);
    ASSERT_NE(pPage, nullptr);
    ASSERT_NE(pForm, nullptr);
    frame.ChannelValues().m_abChannelUsed = {1, 1, 0, 0, 0, 0};
    IDiagramRecording& recording = *pForm;
    recording.MapChannelsToCurves();
    EXPECT_EQ(pForm->YMeasurand(0), 2);
    EXPECT_TRUE(pForm->IsCurveInUse(0));
    EXPECT_TRUE(pForm->IsCurveInUse(1));

    // One sensor (an interface): channel A on no axis, channel B on Y2 with its curve drawn: B moves
    // to Y1.
    CSensorBehindMainPort port(frame);
    CSimSensor sensor;
    EditBlock(sensor, TERSEND_BLOCKNR_ROTOR_OPERATION, {{12, 0xE0}, {13, 0x48}});
    ASSERT_TRUE(port.ReadSensor(sensor));
    ASSERT_EQ(frame.LinkView().m_aSensor[0].m_byDeviceKind, 0);
    ASSERT_EQ(frame.LinkView().m_aSensor[0].m_byDisplayFlagsB, 0x48);
    pPage->Settings().sChannel[0].bActive = 1;
    pPage->Settings().sChannel[1].bActive = 1;
    ASSERT_TRUE(pPage->LoadAxesFromSensors());
    recording.MapChannelsToCurves();
    EXPECT_EQ(pForm->XMeasurand(), 1);
    EXPECT_EQ(pForm->YMeasurand(0), 3);
    EXPECT_TRUE(pForm->IsCurveInUse(0));
    EXPECT_FALSE(pForm->IsCurveInUse(1)) << "nothing is on Y2";

    // The box of channel B cleared: its curve is not drawn.
    EditBlock(sensor, TERSEND_BLOCKNR_ROTOR_OPERATION, {{13, 0x40}});
    ASSERT_TRUE(port.ReadSensor(sensor));
    ASSERT_EQ(frame.LinkView().m_aSensor[0].m_byDisplayFlagsB, 0x40);
    pPage->Settings().sChannel[0].bActive = 1;
    pPage->Settings().sChannel[1].bActive = 1;
    pPage->LoadAxesFromSensors();
    recording.MapChannelsToCurves();
    EXPECT_FALSE(pForm->IsCurveInUse(0));

    if (qEnvironmentVariableIsSet("TQ7_SAVE_PICTURES"))
    {
        frame.resize(1280, 900);
        frame.show();
        ProcessEventsUntil([&] { return frame.isVisible(); });
        bool bSwitched = false;
        ProcessEventsUntil([&] { return bSwitched = bSwitched || frame.SwitchOperatingMode(138); });
        ProcessEventsThroughTicks(50, 6);
        frame.grab().save(QStringLiteral("measure_page_with_sensor_boxes.png"));
    }
    // The sensor's port is gone: the close has no sensor to write back to.
    frame.COM_ApplyConnectionAftermath(EConnectionAftermath::ActivePortGone);
    frame.close();
    EXPECT_TRUE(ProcessEventsUntil([&] { return frame.IsDestroyed(); }, 30000));
    app.ExitInstance(0);
}

// The Y1 title of the empty diagram names the unit of channel A as each sensor read brings it: a
// sensor shown in cN·m comes back in N·m (the same serial numbers: the page keeps its axes).
TEST_F(SensorSettingsWriteBack, TheEmptyDiagramNamesTheUnitASensorReadAgainBrings)
{
    CTq7App app;
    ASSERT_TRUE(app.InitInstance({"tq7"}));
    CMainFrame& frame = *app.MainFrame();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !frame.IsFrameInitPending(); }));
    auto* pForm = frame.ViewAs<CAFormDiagram>(CMainFrame::VT_DIAGRAM_VIEW);
    ASSERT_NE(pForm, nullptr);
    // The test reads its sensor through the main port: the start-up's own search, due 200 ms after
    // the start, would close that port between the two readings on a slow run.
    frame.FrameTimers().Kill(TMR_MF_START_SEARCH);
    const auto y1Title = [&] { return pForm->GraphWnd()->Graph()->GetYAxis(0).GetLabel(); };
    // Channel A's full scale in the rotor header: 500 with the exponent of cN·m (0x05) or N·m (0x25).
    const auto setFullScale = [](CSimSensor& rSensor, char chExponent)
    {
        std::string block = rSensor.StoredBlock(TERSEND_BLOCKNR_ROTOR_HEADER).value();
        // 'D', the full-scale word, the class byte, then channel B's 'Y'.
        const std::size_t n = block.find(std::string("\x00\xC8Y", 3));
        ASSERT_TRUE(n != std::string::npos && n >= 2 && block[n - 2] == 'D');
        block[n - 1] = chExponent;
        CTervik_Send::TerSend_BlockChecksum(reinterpret_cast<uint8_t*>(block.data()));
        rSensor.StoreBlock(TERSEND_BLOCKNR_ROTOR_HEADER, block);
    };
    CSensorBehindMainPort port(frame);
    // Without display settings of its own the sensor's range decides the unit.
    SSimSensorSettings small;
    small.bHasSoftwareConfig = false;
    CSimSensor sensor(small);
    setFullScale(sensor, 0x05);
    ASSERT_TRUE(port.ReadSensor(sensor));
    ASSERT_EQ(frame.ChannelSettings()[CHANNEL_A].SelectedUnitText(), QStringLiteral("cN·m"));
    EXPECT_TRUE(ProcessEventsUntil([&] { return y1Title().contains(QStringLiteral("[cN·m]")); }, 2000))
        << y1Title().toStdString();
    // The same sensor read again, its range now in N·m, once the first reading's steps are over.
    setFullScale(sensor, 0x25);
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return !frame.FrameTimers().IsArmed(TMR_MF_SENSOR_READY) && CBusyCursor::Count() == 0; }, 30000));
    ASSERT_TRUE(port.ReadSensor(sensor));
    ASSERT_EQ(frame.ChannelSettings()[CHANNEL_A].SelectedUnitText(), QStringLiteral("N·m"));
    EXPECT_TRUE(ProcessEventsUntil([&] { return y1Title().contains(QStringLiteral("[N·m]")); }, 2000))
        << y1Title().toStdString();
    frame.COM_ApplyConnectionAftermath(EConnectionAftermath::ActivePortGone);
    frame.close();
    EXPECT_TRUE(ProcessEventsUntil([&] { return frame.IsDestroyed(); }, 30000));
    app.ExitInstance(0);
}

} // namespace
