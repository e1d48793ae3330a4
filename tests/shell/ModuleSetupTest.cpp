// The Ethernet module's set-up client against the loopback module peer: the bytes of a restore,
// each failure a module can show, and the wait for its restart. TQ7_MODULE_PEER=127.0.0.1:<port>
// points the restore test at another peer.

#include "sensorpages/SetDefaults.h"

#include "tools/modulepeer/ModulePeer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

uint32_t Crc32(const std::string& strBytes)
{
    uint32_t uCrc = 0xFFFFFFFFu;
    for (unsigned char ch : strBytes)
    {
        uCrc ^= ch;
        for (int i = 0; i < 8; ++i)
            uCrc = (uCrc >> 1) ^ (0xEDB88320u & (0u - (uCrc & 1u)));
    }
    return ~uCrc;
}

// Short pauses: the peer answers at once.
SXpicoTiming FastTiming()
{
    SXpicoTiming timing;
    timing.iConnectTimeoutMs = 2000;
    timing.iReadTimeoutMs = 20;
    timing.iBannerRetryMs = 5;
    timing.iCommandPauseMs = 1;
    timing.iEmptyReadPauseMs = 1;
    timing.iAnswerPauseMs = 0;
    timing.iSection5PauseMs = 0;
    timing.iRebootRetryMs = 20;
    timing.iRebootAttempts = 200;
    return timing;
}

struct SClient
{
    CSetDefaults client;
    std::vector<std::string> astrMessages;
    SClient(uint16_t uPort)
    {
        client.SetPort(uPort);
        client.SetTiming(FastTiming());
        client.SetMessageSink([this](const std::string& strText) { astrMessages.push_back(strText); });
    }
    std::string Messages() const
    {
        std::string strAll;
        for (const std::string& str : astrMessages)
            strAll += str + " | ";
        return strAll;
    }
};

TEST(ModuleSetup, TextsListsAndProgress)
{
    EXPECT_TRUE(CSetDefaults::AnswerListsConsistent());
    EXPECT_EQ(CSetDefaults::ExpectedAnswerCount(7), -1);
    EXPECT_EQ(CSetDefaults::FormatSetupErrorText(7), "( code 7 ) by evaluation of device settings.");
    EXPECT_EQ(CSetDefaults::FormatSetupErrorText(99), " by reading of device settings ");
    EXPECT_EQ(CSetDefaults::FormatSetupErrorText(-1).substr(0, 16), ": SOCKET_ERROR.\n");
    EXPECT_EQ(CSetDefaults::FormatReconnectText("10.0.0.7", 5), "error by reconnect XPico.");
    std::vector<int> aiShown;
    // The ticks of a connection in the list's status cell: the step stops growing at 18.
    CSetDefaults client;
    client.SetProgressSink([&aiShown](int iValue) { aiShown.push_back(iValue); });
    client.SetProgressTarget(true, 0);
    client.SetPort(1); // nothing listens there on loopback: each try is one refused connect
    SXpicoTiming timing = FastTiming();
    client.SetTiming(timing);
    for (int i = 0; i < 10; ++i)
        client.CheckConnectionOnce("127.0.0.1", "1");
    aiShown.resize(20);
    EXPECT_EQ(aiShown, (std::vector<int>{5,  10, 15, 20, 25, 30, 35, 40, 45, 50,
                                         68, 72, 76, 80, 84, 87, 90, 93, 93, 93}));
}

// With TQ7_MODULE_PEER set the restore runs against that peer and only its results count.
TEST(ModuleSetup, ARestoreSendsTheAnswerListsInOrderAndTheModuleComesBackAfterItsRestart)
{
    for (const bool bBrackets : {false, true})
    {
        SModulePeerSettings settings;
        settings.bBracketPrompts = bBrackets;
        CModulePeer peer(settings);
        std::string strAddress = "127.0.0.1";
        uint16_t uPort = 0;
        const char* pszOther = std::getenv("TQ7_MODULE_PEER");
        if (pszOther != nullptr && *pszOther != '\0')
        {
            const std::string strOther = pszOther;
            const std::size_t uColon = strOther.rfind(':');
            ASSERT_NE(uColon, std::string::npos) << "TQ7_MODULE_PEER=127.0.0.1:<port>";
            strAddress = strOther.substr(0, uColon);
            uPort = static_cast<uint16_t>(std::stoul(strOther.substr(uColon + 1)));
        }
        else
        {
            std::string strError;
            ASSERT_TRUE(peer.Start(&strError)) << strError;
            uPort = peer.Port();
        }
        SClient client(uPort);
        ASSERT_TRUE(client.client.Execute(strAddress, "7")) << client.Messages();
        if (pszOther == nullptr || *pszOther == '\0')
        {
            const std::string strSent = peer.Received();
            EXPECT_EQ(strSent.size(), bBrackets ? 149u : 119u);
            EXPECT_EQ(Crc32(strSent), bBrackets ? 0xb43e50adu : 0x987547b1u);
            EXPECT_EQ(strSent.substr(0, 3), std::string("\r0\r"));
            EXPECT_EQ(strSent.substr(strSent.size() - 2), "9\r");
        }
        const std::size_t nBefore = client.astrMessages.size();
        EXPECT_TRUE(client.client.CheckForReboot(strAddress)) << client.Messages();
        // The connects the restarting module refused are expected: no box for any of them.
        EXPECT_EQ(client.astrMessages.size(), nBefore) << client.Messages();
        EXPECT_FALSE(client.client.CheckForReboot("127.0.0.2"));
        EXPECT_EQ(client.astrMessages.back(),
                  "Error: improper call of CheckForReboot, IP Address is changed");
        if (pszOther != nullptr && *pszOther != '\0')
            break;
        EXPECT_EQ(peer.Saves(), 1);
    }
}

TEST(ModuleSetup, EachFailureOfTheModuleEndsTheRestoreWithItsMessage)
{
    struct SCase
    {
        const char* pszName;
        EPeerFault eFault;
        const char* pszMessage; // a part of the last message
        const char* pszEarlier; // a part of an earlier message, or null
    };
    const SCase aCases[] = {
        {"short greeting", EPeerFault::ShortGreeting, "It isn't a address of some XPico", nullptr},
        {"no module name", EPeerFault::NoXpicoName, "It isn't a address of some XPico", nullptr},
        {"wrong firmware", EPeerFault::WrongFirmware, "It isn't a address of some XPico",
         "does not match the detected firmware version\nV6.11.0.2 (160101)"},
        {"wrong library", EPeerFault::WrongAesLibrary, "It isn't a address of some XPico",
         "does not match the version ( 1.9.0.0 )"},
        // A module that ends the connection in a section: the step is named.
        {"closed in a section", EPeerFault::CloseInSection, "Error  by reading of device settings ", nullptr},
        {"reset in a section", EPeerFault::ResetInSection, "Error  by reading of device settings ", nullptr},
        {"two prompts in one chunk", EPeerFault::TwoPromptsInOneChunk,
         "Error  by reading of device settings ", nullptr},
    };
    for (const SCase& test : aCases)
    {
        SModulePeerSettings settings;
        settings.eFault = test.eFault;
        CModulePeer peer(settings);
        std::string strError;
        ASSERT_TRUE(peer.Start(&strError)) << strError;
        SClient client(peer.Port());
        EXPECT_FALSE(client.client.Execute("127.0.0.1", "7")) << test.pszName;
        ASSERT_FALSE(client.astrMessages.empty()) << test.pszName;
        EXPECT_NE(client.astrMessages.back().find(test.pszMessage), std::string::npos)
            << test.pszName << ": " << client.Messages();
        if (test.pszEarlier != nullptr)
        {
            EXPECT_NE(client.Messages().find(test.pszEarlier), std::string::npos)
                << test.pszName << ": " << client.Messages();
        }
        if (test.eFault == EPeerFault::CloseInSection || test.eFault == EPeerFault::TwoPromptsInOneChunk)
        {
            EXPECT_NE(client.astrMessages.back().find("CSetDefaults::Execute"), std::string::npos);
        }
        EXPECT_EQ(peer.Saves(), 0) << test.pszName;
        peer.Stop();
    }
}

// The greeting in two reads, cut in a label, in a version line and in the mode line: recognised.
// A module whose first line is longer (another firmware's name for itself) may have its first read
// end inside the firmware line's label.
TEST(ModuleSetup, AGreetingSplitAcrossTwoReadsIsRecognised)
{
    const std::string strLongFirstLine =
        "*** XPICO Device Server, serial to Ethernet bridge, firmware build 2.1 ***";
    struct SCase
    {
        std::string strFirstLine; // empty: the module's own
        const char* pszCutIn;     // the text the first read ends in
        int iInto;                // characters of it in the first read
    };
    // The first read must bring a whole greeting line's worth (100 bytes): with the module's own
    // first line the firmware line is cut just before its line end.
    const SCase aCases[] = {
        {{}, "AES library version", -2},
        {{}, "AES library version", 5},
        {{}, "AES library version", 22},
        {{}, "Mode", 2},
        {strLongFirstLine, "Software version", 1},
        {strLongFirstLine, "Software version", 5},
        {strLongFirstLine, "Software version", 15},
        {strLongFirstLine, "Software version", 20},
        {strLongFirstLine, "AES library version", 3},
    };
    for (const SCase& c : aCases)
    {
        SModulePeerSettings settings;
        settings.strFirstLine = c.strFirstLine;
        const std::string strGreeting =
            (c.strFirstLine.empty() ? std::string("*** Lantronix XPICO Device Server ***") : c.strFirstLine) +
            "\r\nMAC address 00204A000000\r\nSoftware version V6.10.0.1 (141023)\r\n"
            "AES library version 1.8.2.1\r\n\r\nPress Enter for Setup Mode \r\n";
        const std::size_t uSplit = strGreeting.find(c.pszCutIn) + static_cast<std::size_t>(c.iInto);
        ASSERT_GE(uSplit, 100u) << c.pszCutIn << " " << c.iInto;
        settings.uGreetingSplitAt = uSplit;
        CModulePeer peer(settings);
        std::string strError;
        ASSERT_TRUE(peer.Start(&strError)) << strError;
        SClient client(peer.Port());
        // The rest follows after the module's pause, on a busy machine much later: the reads wait
        // for it as long as they wait for a real module (a read returns as soon as bytes come).
        SXpicoTiming timing = FastTiming();
        timing.iReadTimeoutMs = SXpicoTiming{}.iReadTimeoutMs;
        client.client.SetTiming(timing);
        EXPECT_EQ(client.client.CheckConnectionOnce("127.0.0.1", "7"), CSetDefaults::CONNECT_OK)
            << "split at " << uSplit << ": " << client.Messages();
        EXPECT_TRUE(client.astrMessages.empty()) << "split at " << uSplit << ": " << client.Messages();
    }
}

TEST(ModuleSetup, TheConnectionCheckAndTheRestartWaitGiveUpOnAModuleThatStaysAway)
{
    SModulePeerSettings settings;
    settings.restart = std::chrono::milliseconds(-1);
    CModulePeer peer(settings);
    std::string strError;
    ASSERT_TRUE(peer.Start(&strError)) << strError;
    SClient client(peer.Port());
    EXPECT_EQ(client.client.CheckConnectionOnce("127.0.0.1", "7"), CSetDefaults::CONNECT_OK)
        << client.Messages();
    ASSERT_TRUE(client.client.Execute("127.0.0.1", "7")) << client.Messages();
    SXpicoTiming timing = FastTiming();
    timing.iRebootAttempts = 5;
    client.client.SetTiming(timing);
    const std::size_t nBefore = client.astrMessages.size();
    EXPECT_FALSE(client.client.CheckForReboot("127.0.0.1"));
    // Only the connect that still fails when the wait ends is reported, with the reason.
    ASSERT_EQ(client.astrMessages.size(), nBefore + 2) << client.Messages();
    EXPECT_EQ(client.astrMessages[nBefore].rfind("can't connect to 127.0.0.1:", 0), 0u);
    EXPECT_NE(client.astrMessages.back().find("Can't establish a connection with this address: 127.0.0.1"),
              std::string::npos);
    EXPECT_EQ(client.client.CheckConnectionOnce("127.0.0.1", "7"), CSetDefaults::CONNECT_REFUSED);
}

} // namespace
