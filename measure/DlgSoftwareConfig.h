#pragma once

#include "base/MyEdit.h"
#include "link/ILinkSoftwareConfig.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class QGroupBox;

// The scaling dialog of a channel: the user states that a reference value in the sensor's unit
// corresponds to a target value in a unit of his own, and the dialog derives the factor of that
// unit. The reference can be read from the sensor with one single shot.
class CDlgSoftwareConfig : public QDialog, public ILinkSoftwareConfig
{
    Q_OBJECT

public:
    // What the dialog shows of the channel on the sensor's side.
    struct SSensorSide
    {
        QString strGroup;    // "Kanal A", "Sensor 2"
        QString strQuantity; // name of the measured quantity
        double dFullScale = 0.0; // in the sensor's unit
        QString strFullScale;    // as shown; empty: dFullScale in the language's number form
        QString strUnit; // the sensor's unit
        double dDisplayFactor = 1.0;
        double dAduFullScale = 0.0;
        double dRawFactor = 0.0; // one raw value word in the sensor's unit
        int iLanguage = 0;
    };

    CDlgSoftwareConfig(QWidget* pParent, int iScaleChannel, bool bSeveralSensors, double dScaleFactor,
                       const QString& strScaleUnit, const SSensorSide& side);

    // The sensor's side of a channel with a coded full-scale word: its measuring range as the
    // channel views show it, split into the shown number, its unit and the factor from the
    // quantity's base unit to that unit, so that a reference typed in the shown unit gives the
    // right factor. A temperature shows its full scale as a number.
    static void TakeFullScale(int32_t wFullScale, char chLetter, SSensorSide& rSide);

    int m_iScaleChannel = 0;
    double m_dScaleFactor = 0.0;
    QString m_strScaleUnit;

    // ILinkSoftwareConfig: the single shot's raw values.
    void ShowCurrentValue(int iRawA, int iRawB) override;
    // OK: refused (with the message shown later by the caller's host) when the reference is not
    // positive or the factor cannot be computed.
    void accept() override;

    QLineEdit* ReferenceEdit() const { return m_pReference; }
    QLineEdit* TargetEdit() const { return m_pTarget; }
    QLineEdit* UnitEdit() const { return m_pUnit; }
    QPushButton* ReadButton() const { return m_pRead; }
    QPushButton* OkButton() const { return m_pOk; }
    // The text of the last refusal, empty when none.
    QString RefusalText() const { return m_strRefusal; }

signals:
    void ReadValueRequested(int iScaleChannel);
    void Refused(const QString& strText);

private:
    void SetUnitLabels();

    bool m_bSeveralSensors = false;
    SSensorSide m_side;
    int m_iRawShown = 0;
    QString m_strRefusal;
    CMyEdit* m_pReference = nullptr;
    CMyEdit* m_pTarget = nullptr;
    CMyEdit* m_pUnit = nullptr;
    QPushButton* m_pRead = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    QGroupBox* m_pChannelGroup = nullptr;
    QGroupBox* m_pSensorGroup = nullptr;
    QGroupBox* m_pScalingGroup = nullptr;
    QLabel* m_pQuantity = nullptr;
    QLabel* m_pFullScale = nullptr;
    QLabel* m_pSensorUnit = nullptr;
    QLabel* m_pSensorUnit2 = nullptr;
    QLabel* m_pAdu = nullptr;
};
