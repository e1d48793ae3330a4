#pragma once

#include "base/PageDialog.h"

#include <QString>

#include <optional>

class QLabel;
class QLineEdit;

// Which trigger an update is about.
enum class ETriggerKind : int
{
    Start = 0,
    Stop = 1,
};

// Which way a trigger fires.
enum class ETriggerDirection : int
{
    Exceed = 0,
    DropBelow = 1,
};

// The texts of one trigger's row of the around-trigger window for one evaluated value.
struct SAroundTriggerRow
{
    QString strArmCompare;       // the arming comparison: ">=" or "<="
    QString strFireCompare;      // ">=" when exceeding, "<=" when dropping below
    QString strHysteresisSign;   // "+" or "-"
    QString strDirection;        // "^ exceed" / "_ drop below", or a "BINGO" text once fired
    bool bDirectionEnabled = false;
    QString strSource;           // "Sensor N"; empty for a source outside 1..6
    QString strGiven;
    QString strHysteresis;
    QString strCheckpoint;
    QString strActual;
    bool bArmed = false;         // the actual value goes to the second field
    // Only for a stop update: the start row's direction becomes its "BINGO" text.
    std::optional<QString> strStartDirection;
};

// The around-trigger window: how the trigger channel's value stands against the start and stop
// triggers while a measurement runs. A child window of the measure-and-diagram page; it needs
// nothing of the frame, which learns of it from the view's registration, and it tells only its
// parent page that it closes.
class CDlgAroundTriggers : public CPageDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 221;

    explicit CDlgAroundTriggers(QWidget* pParent);

    // One evaluated value of a trigger. cArmCompare is '>' or '<', cHysteresisSign '+' or '-';
    // bArmed: the checkpoint was passed; iSource: the trigger's source sensor (1..6, else none).
    void UpdateValues(ETriggerKind eKind, ETriggerDirection eDirection, double dValue, char cArmCompare,
                      char cHysteresisSign, double dThreshold, double dHysteresis, bool bArmed, int iSource);

    // The row's texts; strCurrentStartDirection is what the start row's direction shows now.
    static SAroundTriggerRow ComposeRow(ETriggerKind eKind, ETriggerDirection eDirection, double dValue,
                                        char cArmCompare, char cHysteresisSign, double dThreshold,
                                        double dHysteresis, bool bArmed, int iSource,
                                        const QString& strCurrentStartDirection);

    // The controls of one trigger's row.
    struct SRowControls
    {
        QLineEdit* pDirection = nullptr;
        QLineEdit* pGiven = nullptr;
        QLineEdit* pHysteresis = nullptr;
        QLineEdit* pCheckpoint = nullptr;
        QLabel* pHysteresisSign = nullptr;
        QLabel* pArmCompare = nullptr;
        QLabel* pFireCompare = nullptr;
        QLineEdit* pActualBeforeArming = nullptr;
        QLineEdit* pActualArmed = nullptr;
        QLabel* pSource = nullptr;
    };
    const SRowControls& Row(ETriggerKind eKind) const { return eKind == ETriggerKind::Start ? m_start : m_stop; }

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    SRowControls MakeRow(const QString& strTitle, const QString& strGivenLabel, int nRow);

    SRowControls m_start;
    SRowControls m_stop;
};

// Sets the text only when it differs, so an unchanged field does not flicker.
void SetWindowTextIfChanged(QLineEdit* pEdit, const QString& strText);
void SetWindowTextIfChanged(QLabel* pLabel, const QString& strText);
