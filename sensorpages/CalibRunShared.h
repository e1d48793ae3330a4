#pragma once

#include <QRect>
#include <QString>

#include <cstdint>

#include "protocol/LinkTypes.h"

class ILinkOperations;
class ISensorCalibrationHost;
struct SSensorRecord;

// What a calibration page shares with the step dialogs it shows: the values a run exchanges (the
// entered full-scale and adjustment values, the digit counts, the rectangle the dialogs share, the
// progress) and the page's operations the dialogs call. The dialogs know the page only through
// this, so the page can make them without the two including each other.
class CCalibRunShared
{
public:
    // The main window's side.
    virtual ISensorCalibrationHost* Host() = 0;
    virtual bool ComputeAdjustment(bool bAsk, EAdjustmentInput eInput, int* piErrors) = 0;
    // Reads and checks the end-value dialog's four entries; true when both channels are accepted.
    virtual bool TakeScaleValues(const QString& strFullScaleA, const QString& strScaleA,
                                 const QString& strFullScaleB, const QString& strScaleB) = 0;
    virtual bool GetScaleTextA(QString& strOut) = 0;
    virtual bool GetScaleTextB(QString& strOut) = 0;
    virtual void MarkScaleAAccepted() = 0;
    virtual void MarkScaleBAccepted() = 0;
    // Sensor 0 of the link, the one a calibration works on.
    virtual const SSensorRecord* CalibSensor() = 0;
    virtual ILinkOperations* Link() = 0;

    QRect m_rcStepDialog;
    uint8_t m_bWrongScale = 0;
    double m_dFullScaleA = 0.0;
    double m_dFullScaleB = 0.0;
    double m_dScaleA = 0.0;
    double m_dScaleB = 0.0;
    uint32_t m_uDigitsA = 0;
    uint32_t m_uDigitsB = 0;
    QString m_strDigitsA;
    QString m_strDigitsB;
    double m_dAcceptedScaleA = 0.0;
    double m_dAcceptedScaleB = 0.0;
    double m_dScaleRatioA = 0.0;
    double m_dScaleRatioB = 0.0;
    double m_dUnitFactorA = 1.0;
    double m_dUnitFactorB = 1.0;
    QString m_strFullScaleA = QStringLiteral("n.a.");
    QString m_strFullScaleB = QStringLiteral("n.a.");
    QString m_strScaleA = QStringLiteral("n.a.");
    QString m_strScaleB = QStringLiteral("n.a.");
    int m_iProgressRange = 960;
    uint32_t m_iProgressTicks = 0;
    uint32_t m_iProgressInterval = 9;
    int m_iProgressUpdates = 0;
    uint8_t m_bAcquireOnShow = 0;
    uint8_t m_bFirstStepShow = 0;
    // The end-value dialog's first showing of a run proposes the sensor's digit counts.
    uint8_t m_bFirstEndValueShow = 0;
    EUncertaintyKind m_iUncertaintyKind = EUncertaintyKind::ChangeA;
    double m_dUncertainty = 0.0;
    uint8_t m_bHideChannelB = 0;
    uint8_t m_bUserCalib = 0;
    uint8_t m_bUserUncertainty = 0;

protected:
    ~CCalibRunShared() = default;
};
