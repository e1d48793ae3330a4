#pragma once

#include <QString>

class CProfileStore;

namespace ProgramVersion
{
// This program's version as the information box and the settings show it.
inline constexpr const char* kNumber = "3.03";
// The version text as the settings store it: its leading run of digits and dots.
QString ForProfile();
} // namespace ProgramVersion

// What the main window needs of the application it belongs to: the settings store. The one
// application object announces itself here for as long as it exists.
class IFrameApplication
{
public:
    virtual CProfileStore& Profile() = 0;
    // The application object while it exists; null without one.
    static IFrameApplication* Instance();

protected:
    IFrameApplication();
    ~IFrameApplication();
    IFrameApplication(const IFrameApplication&) = delete;
    IFrameApplication& operator=(const IFrameApplication&) = delete;
};
