#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Groups the listed ports into devices by serial number: the sub-units of one multi-sensor
// interface report the interface's serial number, their own index (1 for the first) and how many
// sub-units the device has. A group is complete when every index of the device was found; each
// complete or incomplete group yields one text of port characters, head first.
class CMasterSlaveDetector
{
public:
    static constexpr int ENTRIES = 16;
    static constexpr uint8_t UNKNOWN = 255;
    static constexpr int MEMBERSHIP_NONE = 3;
    static constexpr int MEMBERSHIP_HEAD = 0;
    static constexpr int MEMBERSHIP_MEMBER = 1;

    struct PortEntry
    {
        uint8_t byPort = UNKNOWN; // port character; 255 empty
        std::string strName = "?";
        int32_t iSerialNumber = 0;
        uint8_t byDeviceIndex = UNKNOWN; // 1 for the first sensor of a device
        uint8_t byDeviceCount = UNKNOWN; // sensors of the device
        int iMembership = MEMBERSHIP_NONE;
        uint8_t byGroup = UNKNOWN;
    };

    // Shows an error text to the user (the page passes its own box); none when not set.
    using ErrorSink = std::function<void(const std::string&)>;

    CMasterSlaveDetector() { Reset(); }
    virtual ~CMasterSlaveDetector() = default;

    void SetErrorSink(ErrorSink sink) { m_errorSink = std::move(sink); }

    void Reset();
    void Detect();
    // The next head entry (device index 1) after iCurrent; -1 when there is none.
    int NextGroup();
    // Collects the members of head iHead's group; true when every sensor of the device was found.
    bool CollectGroup(int iHead);
    void BuildGroupText();
    bool IsPortInGroup(uint8_t byPort) const;
    void GetResults(std::vector<std::string>& rResults) const { rResults = m_astrResults; }
    void ClearResults() { m_astrResults.clear(); }

    std::array<PortEntry, ENTRIES> m_aEntry{};
    int m_nEntries = 0; // entries in use, set by the page
    int m_iCurrent = -1;
    uint8_t m_byGroupCounter = 0;
    int m_nSecondCounter = 0;

private:
    std::vector<std::string> m_astrResults;
    ErrorSink m_errorSink;
};
