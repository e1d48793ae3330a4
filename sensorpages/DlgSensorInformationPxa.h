#pragma once

#include <QString>

#include <array>
#include <cstdint>

#include "base/FrameModePages.h"
#include "base/PageDialog.h"
#include "link/ILinkSensorInformation.h"
#include "sensorpages/SensorInformationTexts.h"

class ILinkOperations;
class CMyEdit;
class ILinkWriteBack;
class ISensorInformationHost;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
struct SSensorRecord;

// The sensor-information page (operating mode 202): what the program knows of the connected
// sensor or sensors. One sensor gets a detail view (type, serial numbers, stator identity,
// channels A and B with full-scale value, accuracy class and uncertainty, factory and user
// adjustment); the sensors of a multi-sensor interface get four lists with one row each. The user
// may change the serial-number text of each channel and the pulses per revolution of a speed
// sensor; the page never talks to the sensor itself: the main window writes a changed serial text
// a second after typing pauses, and the link writes the pulses into the stator hardware block.
class CDlgSensorInformationPxa : public CPageDialog,
                                 public ILinkSensorInformation,
                                 public IFrameRefreshablePage
{
    Q_OBJECT

public:
    static constexpr int IDD = 202;
    static constexpr int IDC_TEST = 1458;
    static constexpr int IDC_PULSES_APPLY = 1469;
    static constexpr int IDC_PULSES_X = 1470;
    static constexpr int IDC_PULSES_Y = 1475;
    static constexpr int IDC_LIST_IDENTIFICATION = 1356;
    static constexpr int IDC_LIST_FACTORY = 1357;
    static constexpr int IDC_LIST_USER = 1358;
    static constexpr int IDC_LIST_PROPERTIES = 1360;
    // Page timers: a refresh armed by the main window, the wait for an idle link, the periodic check.
    static constexpr unsigned TIMER_REFRESH = 53;
    static constexpr unsigned TIMER_WAIT_IDLE = 54;
    static constexpr unsigned TIMER_CHECK = 55;

    CDlgSensorInformationPxa();
    ~CDlgSensorInformationPxa() override;

    void SetHost(ISensorInformationHost* pHost) { m_pHost = pHost; }
    ISensorInformationHost* Host();

    // The write-back the test button starts; found through the main window when none was given.
    void SetWriteBack(ILinkWriteBack* pWriteBack) { m_pWriteBack = pWriteBack; }
    // The hidden test button: writes the measurement settings back to the sensors now, as the
    // close of the main window would.
    void OnTest();
    QPushButton* TestButton() const { return m_pTest; }

    // --- what the link and the main window call ------------------------------------------------
    bool RefreshPage(bool bForce) override;
    // The page keeps no ready value of its own: each refresh judges the sensor by the state of the
    // current port's scan record, and the link refreshes the page when an initialisation ends.
    void SetSensorActive(uint8_t) override {}
    bool SetLanguageTexts() override { return RefreshPage(false); }
    void MarkTextsOutdated() override { m_bTextsOutdated = 1; }

    // The text services of other parts: the type text of a sensor's channel, and the quantity name
    // of channel c (0..3) followed by ":".
    SChannelRange FormatChannelRange(int iSensor, bool bWithQuantity, int32_t iType, uint8_t chLetter);
    QString GetChannelQuantityName(bool bWithQuantity, int iChannel);

    // --- the user's changes ------------------------------------------------------------------------
    void EditSerialNumber(int k);
    void OnApplyPulsesPerRevolution();
    // Serial-number edit k: 1395 + k with several sensors, 1472 (k 0) or 1474 (k 1) with one.
    CMyEdit* SerialEdit(int k) const;
    QLabel* ValueLabel(int nId) const;
    QGroupBox* Group(int nId) const;
    QTableWidget* List(int nId) const;
    QComboBox* PulsesCombo(int iPower) const { return iPower == 0 ? m_pPulsesX : m_pPulsesY; }

protected:
    bool OnInitDialog() override;
    void OnTimer(unsigned uId) override;
    void showEvent(QShowEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void InitControls();
    void LayoutControls();
    bool SetLabelTexts();
    void FillSensorList(int i);
    void ClearSensorInformation();
    void FillLists(int n);
    bool ShowChannelSerialEdit(int k);
    void LayoutPulsesGroup(int n);
    void FillPulsesCombos(int n);
    void WaitForPortIdle();
    bool IsSeveral() const;
    bool IsCurrentPortActive() const;
    bool ShowsChannelB() const;
    ILinkOperations* Link();
    int LanguageOffset() const;

    ISensorInformationHost* m_pHost = nullptr;
    bool m_bGoing = false;
    ILinkWriteBack* m_pWriteBack = nullptr;
    QPushButton* m_pTest = nullptr;

    int m_bFirstInit = 1;
    int m_bTextsOutdated = 0;
    std::array<uint8_t, 4> m_abConfirmSerialEdit{};
    std::array<int, 4> m_aiSerialSelStart{};
    std::array<int, 4> m_aiSerialSelEnd{};
    uint8_t m_bSerialEdited = 0;
    uint8_t m_bPulsesDisplayMode = 1;
    std::array<uint8_t, 2> m_abPulsesChanged{};

    QGroupBox* m_pPageGroup = nullptr;
    QWidget* m_pSingleView = nullptr;
    QWidget* m_pSeveralView = nullptr;
    // The serial-number edits of several sensors, beside the pulses group below the lists.
    QGroupBox* m_pSensorEdits = nullptr;
    QGroupBox* m_pChannelB = nullptr;
    QGroupBox* m_pHeading = nullptr;
    QGroupBox* m_pPulsesGroup = nullptr;
    QComboBox* m_pPulsesX = nullptr;
    QComboBox* m_pPulsesY = nullptr;
    QPushButton* m_pPulsesApply = nullptr;
};
