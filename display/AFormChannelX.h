#pragma once

#include "display/DisplayHelper.h"
#include "base/ChannelValues.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class IDisplayFrameHost;
class QLineEdit;
class QPushButton;

// The small form of one channel inside its docking bar: the current value, the tare offset, the
// minimum and the maximum as texts with their unit, and the buttons tare on/off, minimum reset and
// maximum reset. It shows what the channel values tell it and limits every field to one rewrite
// per refresh period, so a fast sensor cannot flood the user-interface thread with text updates.
class CAFormChannelX : public QWidget, public CDisplayHelper, public IChannelValuesObserver
{
    Q_OBJECT

public:
    static constexpr int IDD = 132;
    static constexpr int IDC_TARE_BUTTON = 1000;
    static constexpr int IDC_MIN_RESET = 1001;
    static constexpr int IDC_MAX_RESET = 1002;
    static constexpr int IDC_TARE_EDIT = 1003;
    static constexpr int IDC_MIN_EDIT = 1004;
    static constexpr int IDC_MAX_EDIT = 1005;
    static constexpr int IDC_VALUE_EDIT = 1006;
    static constexpr int64_t kRefreshPeriodMs = 100;
    // Second parameter of the view's registration with the main window.
    static constexpr int kRegistrationMark = 222;

    // Milliseconds of a monotonic clock; tests pass their own.
    using Clock = std::function<int64_t()>;

    explicit CAFormChannelX(int iChannel, QWidget* pParent = nullptr);
    ~CAFormChannelX() override;

    int Channel() const { return m_iChannel; }
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    // The channel values this view shows and whose commands its buttons give (borrowed).
    void SetChannelValues(CChannelValues* pValues);
    CChannelValues* ChannelValues() const { return m_pValues; }

    // Announces the view to the main window once (the first time only).
    void OnInitialUpdate(IDisplayFrameHost* pHost);
    IDisplayFrameHost* FrameHost() const { return m_pFrameHost; }

    void ShowActualValue(const QString& strText);
    void ShowTareValue(const QString& strText);
    void ShowMinimum(const QString& strText);
    void ShowMaximum(const QString& strText);
    bool IsFieldUpdateAllowed(EChannelField eField) const;

    // The view's channel, mapped to its sensor's record on a multi-sensor interface, formatted.
    QString GetDisplayText(const QString& strNumber, std::optional<char> chLetter = std::nullopt,
                           EFormatMode eMode = EFormatMode::Plain, SFormatDetails* pDetails = nullptr) const;
    // Presses the tare button unless tare is already active for this channel.
    void SwitchTareOn();
    // Button captions and the fields' numbers in the current language.
    void LocalizeTexts();

    void OnBnClickedTara();
    void OnBnClickedMinReset();
    void OnBnClickedMaxReset();

    QLineEdit* Field(EChannelField eField) const;
    QPushButton* TareButton() const { return m_pTareButton; }

    void OnChannelValuesChanged(const CChannelValues& rValues, const SChannelChange& sChange) override;

signals:
    // Alt was pressed inside a docked view: the main window takes the focus and remembers pWidget.
    void FocusToMainWindow(QWidget* pWidget);

protected:
    bool event(QEvent* pEvent) override;

private:
    // The tare button offers what the channel's tare flag does not hold.
    void ShowTareButtonText();
    void ShowField(EChannelField eField, const QString& strText);
    int64_t Now() const;

    int m_iChannel = -1;
    uint8_t m_bFirstUpdate = 1;
    IDisplayFrameHost* m_pFrameHost = nullptr; // the main window, which owns the view
    CChannelValues* m_pValues = nullptr;
    Clock m_clock;
    std::array<int64_t, kChannelFieldCount> m_allLastWrite{};
    std::array<bool, kChannelFieldCount> m_abWritten{};
    std::array<QString, kChannelFieldCount> m_astrNumber; // the number text each field was given
    std::array<QLineEdit*, kChannelFieldCount> m_apEdit{};
    QPushButton* m_pTareButton = nullptr;
    QPushButton* m_pMinResetButton = nullptr;
    QPushButton* m_pMaxResetButton = nullptr;
};

// The six views differ only in their channel.
class CAFormChannelA : public CAFormChannelX
{
public:
    explicit CAFormChannelA(QWidget* pParent = nullptr) : CAFormChannelX(CHANNEL_A, pParent) {}
};
class CAFormChannelB : public CAFormChannelX
{
public:
    explicit CAFormChannelB(QWidget* pParent = nullptr) : CAFormChannelX(CHANNEL_B, pParent) {}
};
class CAFormChannelC : public CAFormChannelX
{
public:
    explicit CAFormChannelC(QWidget* pParent = nullptr) : CAFormChannelX(CHANNEL_C, pParent) {}
};
class CAFormChannelD : public CAFormChannelX
{
public:
    explicit CAFormChannelD(QWidget* pParent = nullptr) : CAFormChannelX(CHANNEL_D, pParent) {}
};
class CAFormChannelP1 : public CAFormChannelX
{
public:
    explicit CAFormChannelP1(QWidget* pParent = nullptr) : CAFormChannelX(CHANNEL_P1, pParent) {}
};
class CAFormChannelP2 : public CAFormChannelX
{
public:
    explicit CAFormChannelP2(QWidget* pParent = nullptr) : CAFormChannelX(CHANNEL_P2, pParent) {}
};

// The view of a channel, as the frame builds the channel bars; null for another index.
CAFormChannelX* CreateChannelView(int iChannel, QWidget* pParent);
