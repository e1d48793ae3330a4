#pragma once

#include <QString>

#include <cstdint>
#include <span>

// What the main window needs of its pages beyond what the link needs of them (link/ILink*.h).
// A page offers an interface by deriving from it; the main window finds it through its view table
// and skips the step while the page does not offer it.

// The measure-and-diagram page (138).
class IFrameMeasureDiagramPage
{
public:
    virtual ~IFrameMeasureDiagramPage() = default;

    // Presses the page's Stop button.
    virtual void PressStop() = 0;
    // The page's single-shot button action.
    virtual void PressSingleShot() = 0;
    // Gives the Start button the focus.
    virtual void FocusStart() = 0;
    // The window's busy cursor began or ended: no run starts while it runs.
    virtual void OnBusyCursorChanged() = 0;
};

// Texts of the measure-configuration page kept in the settings.
struct SMeasureAdjustTexts
{
    QString strStartProgram; // "PartOfMeasureStartAddProg"
    QString strStopProgram;  // "PartOfMeasureStopAddProg"
    // Item data of the selected limit measurands as decimal text, "-1" when nothing is selected.
    QString strLimitMeasurand1;
    QString strLimitMeasurand2;
    QString strLowerLimit1;
    QString strUpperLimit1;
    QString strLowerLimit2;
    QString strUpperLimit2;
};

// The measure-configuration page (135).
class IFrameMeasureAdjustPage
{
public:
    virtual ~IFrameMeasureAdjustPage() = default;

    // Button 1460 gets the caption "Close" and is shown; the page takes the focus.
    virtual void ShowCloseButton() = 0;
    // The page holds measurement settings of an older sensor configuration; button 1460 shows it.
    virtual void MarkOldSettings() = 0;
    virtual void SetDisplayOptions(bool bFirst, bool bSecond) = 0;
    virtual bool FirstDisplayOption() = 0;
    virtual bool SecondDisplayOption() = 0;
    virtual SMeasureAdjustTexts ProfileTexts() = 0;
    // Cancels an open software-scaling dialog.
    virtual void CancelScalingDialog() = 0;
    // A new measuring rate is still being written to the sensors one after the other.
    virtual bool IsWritingRateToSensors() const = 0;
    // What low-pass combo iCombo (0..3) shows; empty when it shows none.
    virtual QString LowPassText(int iCombo) const = 0;
    // The program paths and the serial number of the sensor used last, as the settings keep them.
    virtual void LoadProfileTexts(const QString& strStart, const QString& strStop, int iLastUsedSerialNo) = 0;
};

// Texts of the documentation page kept in the settings.
struct SDocumentationTexts
{
    QString strMwTargetDirectory;
    QString strMwPrefix;
    QString strIoNioTargetDirectory;
    QString strIoNioPrefix;
    QString strDmTargetDirectory;
    QString strDmPrefix;
    QString strHeadline;
    QString strAddress;
    QString strComment;
};

// The documentation page (136) and its settings record.
class IFrameDocumentationPage
{
public:
    static constexpr int RECORD_BYTES = 60;
    static constexpr int CHECK_LENGTH_OFFSET = 48;
    static constexpr int CHECK_SUM_OFFSET = 52;
    static constexpr int CHECK_WEIGHTED_OFFSET = 56;

    virtual ~IFrameDocumentationPage() = default;

    // The page's 60-byte settings record (DocumentationStruct).
    virtual std::span<uint8_t, RECORD_BYTES> Record() = 0;
    virtual SDocumentationTexts ProfileTexts() = 0;
    // Default options and paths, then the language texts again (the record did not verify).
    virtual void ResetToDefaults() = 0;
};

// The sensor-connection page (133), beyond the link's needs.
class IFrameSensorConnectionPage
{
public:
    virtual ~IFrameSensorConnectionPage() = default;

    virtual void SetPortFilterMode(int iMode) = 0;
    // The refresh action: a new scan of the ports and a new connection (F5, a port that came).
    virtual void RefreshPortList() = 0;
    // A port came or went while a run went on: the list is refreshed once the run has ended.
    virtual void SetListRefreshPending() = 0;
    // The refresh action when one is pending; false when none was.
    virtual bool RefreshListIfPending() = 0;
    // A search starts a second from now (the step of the search's watchdog).
    virtual void ArmScanTimer() = 0;
    // Refresh button 1080.
    virtual void EnableRefreshButton(bool bEnable) = 0;
    // Status and serial columns of all rows anew.
    virtual void RefreshStatusColumns() = 0;
    virtual int RowCount() = 0;
    virtual std::string RowText(int iRow) = 0;
    // The device baud code of the text in column 2 of a row.
    virtual int RowBaudCode(int iRow) = 0;
};
