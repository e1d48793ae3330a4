#pragma once

// What the main window's modes, language switch and bar layout need of the pages, beyond
// base/FramePages.h. A page offers an interface by deriving from it; the main window skips the
// step while the page does not offer it.

#include <QString>

// A page whose texts are renewed at its next showing after a language switch.
class IFrameRefreshablePage
{
public:
    virtual ~IFrameRefreshablePage() = default;
    // Sets the page's refresh-pending flag.
    virtual void MarkTextsOutdated() = 0;
};

// The documentation page may refuse to be left (unsaved input).
class IFrameLeavablePage
{
public:
    virtual ~IFrameLeavablePage() = default;
    virtual bool CanLeavePage() = 0;
};

// The measure-and-diagram page's time limit and power display check boxes.
class IFrameMeasureTimingPage
{
public:
    virtual ~IFrameMeasureTimingPage() = default;
    // The measuring time limit in seconds.
    virtual double MaxDurationSeconds() = 0;
    // The check box of the power display of P1 (0) or P2 (1).
    virtual void SetPowerDisplayChecked(int iPos, bool bChecked) = 0;
};

// The measure-configuration page holds a limit condition (the OK/not-OK bar is then shown).
class IFrameLimitConditionPage
{
public:
    virtual ~IFrameLimitConditionPage() = default;
    virtual bool HasLimitCondition() = 0;
};

// The diagram view writes or prints its picture when told (its timers 11 and 12).
class IFrameDiagramOutputView
{
public:
    virtual ~IFrameDiagramOutputView() = default;
    virtual void SaveDiagramPictureSoon() = 0;
    virtual void PrintDiagramSoon() = 0;
    // The view renews its texts in the current language.
    virtual void ApplyLanguageTexts() = 0;
    // The version text of the diagram window, kept in the settings.
    virtual QString DiagramVersion() const = 0;
};

// The documentation page's picture-size option for saved and printed diagrams: 0 the desktop,
// 1 the work area, 2 800 x 705, 3 no sizing, 4 the work area's width.
class IFramePictureSizePage
{
public:
    virtual ~IFramePictureSizePage() = default;
    virtual int PictureSizeOption() = 0;
};
