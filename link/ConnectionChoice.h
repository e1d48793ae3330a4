#pragma once

#include <span>
#include <string>

#include "protocol/PortRecord.h"

// Which scan record the link connects after a search, chosen from the scan and the ports it
// knew before; the link then opens it and renews the connection list and the pages.

// What the link does besides connecting, when the choice found something to tidy up.
enum class EConnectionAftermath
{
    None,
    // The active port is no longer in the scan: it is shown as closed and the pages forget it.
    ActivePortGone,
    // The port used last is no longer in the scan: it is forgotten and the busy cursor ends.
    LastUsedPortGone,
    // The user had closed the port: the connection completes without one.
    CompleteWithoutPort,
    // There is nothing to connect to: the busy cursor ends.
    EndBusyCursor,
};

struct SConnectionChoiceInput
{
    int nCompatibleFound = 0;
    // The scan's records; the named ones come first.
    std::span<const SPortRecord> records;
    // How many of them the search listed; the named records after those are rows the connection
    // list keeps for ports gone since the search before (-1: every record is the search's).
    int nSearchedRecords = -1;
    // The port open now, the port used last and the port open when the search started: each
    // empty or the closed-port status text when there is none.
    std::string strActivePort;
    std::string strLastUsedPort;
    std::string strStatusAtSearch;
    std::string strClosedStatus;
    // The record of the port that was open when the search started.
    int iOpenPortRecord = -1;
    // A port was connected before and the scan no longer lists it.
    bool bRememberedPortMissing = false;
    // Several compatible sensors were found and they report one serial number: the sub-units of
    // one interface.
    bool bSerialNumbersAgree = false;
};

struct SConnectionChoice
{
    int iRecord = -1; // the record to connect; -1 connects none
    EConnectionAftermath eAftermath = EConnectionAftermath::None;

    bool operator==(const SConnectionChoice&) const = default;
};

SConnectionChoice COM_ChooseConnectionRecord(const SConnectionChoiceInput& in);
