#pragma once

// Texts shared by many modules of the program.

// Hints of the Ethernet-module set-up.
inline constexpr char TXT_XPICO_INFO_FOR_FEEDBACK[] = "\n\nInfo for feedback: ";
inline constexpr char TXT_XPICO_REBOOT_LAST_STEP[] =
    "\n   Reboot is, in particular, the last step by changing of baud rate.";
inline constexpr char TXT_XPICO_SHELL_REBOOT[] = "\n\n* The device shell need some seconds for reboot.";
inline constexpr char TXT_XPICO_NO_CONNECTION[] =
    "a network connection to the XPico could not be established.\n";

// Characters allowed in the numeric edit fields (FilterNumericEditInput).
inline constexpr char STR_DIGITS[] = "0123456789";
inline constexpr char STR_DIGITS_DEC[] = "0123456789.,";
inline constexpr char STR_DIGITS_DEC_SIGN[] = "0123456789.,-+";
inline constexpr char STR_DIGITS_DEC_MINUS[] = ".,0123456789-";

inline constexpr char STR_TRACE_INDENT[] = "\n\t\t\t ";
inline constexpr char STR_CR[] = "\r";

// The key of the program's settings below the user's profile: company, then program.
inline constexpr char STR_REGISTRY_ROOT[] = "Software\\Tervik Omnidat GmbH\\TQ7";
