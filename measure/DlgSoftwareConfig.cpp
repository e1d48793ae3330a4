/*
 * Lets the user define a unit of his own by setting a reference value in the sensor's unit against
 * a target value. A caller can have TakeFullScale fill the sensor's side from a coded full-scale
 * word before it constructs the dialog, which copies that side and fills its fields from it in
 * SetUnitLabels. The read button only emits ReadValueRequested; the raw values come back through
 * ShowCurrentValue, which overwrites the reference field. OK hands both numbers to
 * ComputeScaleFactor and either keeps the dialog open with a refusal text or stores factor and
 * unit in the public members, which the caller reads after the dialog has closed.
 */
#include "measure/DlgSoftwareConfig.h"

#include "base/LangStrings.h"
#include "base/NumberText.h"
#include "base/UnitTables.h"
#include "display/DisplayHelper.h"
#include "measure/MeasureSettingsRules.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace
{
constexpr int IDS_SCALING = 5341;
constexpr int IDS_CREATE = 5346;
constexpr int IDS_CHANGE = 5296;
constexpr int IDS_CHANGE_SCALING = 5335;
constexpr int IDS_CANCEL = 5237;
constexpr int IDS_SENSOR_ADJUSTMENT = 5927;
constexpr int IDS_CORRESPONDS = 5380;
constexpr int IDS_ADU = 5319;
constexpr int IDS_READ_VALUE = 5354;
constexpr int IDS_REFERENCE_REFUSED = 5397;
constexpr int IDS_SCALING_REFUSED = 5982;

// Creates a child widget whose object name is its numeric control id, so that it can be found with
// findChild. The Qt parent owns the widget, and the returned pointer must not be deleted.
template <typename T> T* Named(QWidget* pParent, int iId)
{
    auto* p = new T(pParent);
    p->setObjectName(QString::number(iId));
    return p;
}

// Typed numbers are read in the C numeric form; a decimal comma counts as a point.
double ReadTyped(const QString& strText)
{
    return ReadNumberText(strText);
}
} // namespace

// Fills just the four fields that describe the measuring range: shown number, unit, numeric full
// scale and display factor. The group, quantity, ADU full scale, raw factor and language stay as
// the caller set them.
void CDlgSoftwareConfig::TakeFullScale(int32_t wFullScale, char chLetter, SSensorSide& rSide)
{
    SFormatDetails details;
    CDisplayHelper::FullScaleText(wFullScale, chLetter, &details,
                                  chLetter == 'T' ? EFormatMode::AutoRange
                                                  : EFormatMode::AutoRangeNoTemperature);
    rSide.strFullScale = details.strNumber.isEmpty() ? QStringLiteral("Val.?") : details.strNumber;
    rSide.strUnit = details.strUnit.isEmpty() ? QStringLiteral("Unit.?") : details.strUnit;
    // Reads the number from the details and not from rSide.strFullScale, because that may already
    // hold the placeholder "Val.?", which is no number.
    rSide.dFullScale = ReadTyped(details.strNumber);
    // MN·m lies beyond the torque table, which gives it no factor.
    rSide.dDisplayFactor = details.iUnitStringId == IDS_UNIT_MNM ? 1e-8 : details.dFactor;
}

// The side is copied into m_side, so the caller's structure need not outlive this call. The
// widgets are built first, then configured and connected, and filled last, since SetUnitLabels
// writes to nearly all of them.
CDlgSoftwareConfig::CDlgSoftwareConfig(QWidget* pParent, int iScaleChannel, bool bSeveralSensors,
                                       double dScaleFactor, const QString& strScaleUnit,
                                       const SSensorSide& side)
    : QDialog(pParent), m_iScaleChannel(iScaleChannel), m_dScaleFactor(dScaleFactor),
      m_strScaleUnit(strScaleUnit), m_bSeveralSensors(bSeveralSensors), m_side(side)
{
    setObjectName(QStringLiteral("204"));
    auto* pLayout = new QVBoxLayout(this);
    m_pChannelGroup = Named<QGroupBox>(this, 1302);
    auto* pSides = new QHBoxLayout(m_pChannelGroup);
    m_pSensorGroup = Named<QGroupBox>(m_pChannelGroup, 1303);
    m_pScalingGroup = Named<QGroupBox>(m_pChannelGroup, 1304);
    pSides->addWidget(m_pSensorGroup);
    pSides->addWidget(m_pScalingGroup);
    auto* pSensor = new QGridLayout(m_pSensorGroup);
    m_pQuantity = Named<QLabel>(m_pSensorGroup, 1305);
    m_pFullScale = Named<QLabel>(m_pSensorGroup, 1306);
    m_pSensorUnit = Named<QLabel>(m_pSensorGroup, 1307);
    auto* pCorresponds = Named<QLabel>(m_pSensorGroup, 1460);
    m_pAdu = Named<QLabel>(m_pSensorGroup, 1308);
    auto* pAduUnit = Named<QLabel>(m_pSensorGroup, 1309);
    pSensor->addWidget(m_pQuantity, 0, 0, 1, 2);
    pSensor->addWidget(m_pFullScale, 1, 0);
    pSensor->addWidget(m_pSensorUnit, 1, 1);
    pSensor->addWidget(pCorresponds, 2, 0, 1, 2);
    pSensor->addWidget(m_pAdu, 3, 0);
    pSensor->addWidget(pAduUnit, 3, 1);
    auto* pScaling = new QGridLayout(m_pScalingGroup);
    m_pReference = Named<CMyEdit>(m_pScalingGroup, 1298);
    m_pSensorUnit2 = Named<QLabel>(m_pScalingGroup, 1310);
    auto* pCorresponds2 = Named<QLabel>(m_pScalingGroup, 1461);
    m_pTarget = Named<CMyEdit>(m_pScalingGroup, 1299);
    m_pUnit = Named<CMyEdit>(m_pScalingGroup, 1300);
    m_pRead = Named<QPushButton>(m_pScalingGroup, 1301);
    pScaling->addWidget(m_pReference, 0, 0);
    pScaling->addWidget(m_pSensorUnit2, 0, 1);
    pScaling->addWidget(pCorresponds2, 1, 0, 1, 2);
    pScaling->addWidget(m_pTarget, 2, 0);
    pScaling->addWidget(m_pUnit, 2, 1);
    pScaling->addWidget(m_pRead, 3, 0, 1, 2);
    pLayout->addWidget(m_pChannelGroup);
    auto* pButtons = new QHBoxLayout;
    m_pOk = new QPushButton(this);
    m_pOk->setObjectName(QStringLiteral("IDOK"));
    m_pCancel = new QPushButton(this);
    m_pCancel->setObjectName(QStringLiteral("IDCANCEL"));
    pButtons->addStretch();
    pButtons->addWidget(m_pOk);
    pButtons->addWidget(m_pCancel);
    pLayout->addLayout(pButtons);

    // These limits also cut texts set by the program, not just typed ones. ShowCurrentValue
    // chooses its number of decimals to suit the ten characters of the reference field.
    m_pReference->setMaxLength(10);
    m_pTarget->setMaxLength(10);
    m_pUnit->setMaxLength(5);
    // The two values are numbers in the language's form, the unit any of the characters a unit
    // text is written with; the fields refuse every other character as it is typed or pasted.
    SMyEditConfig number;
    number.strAllowedChars = QStringLiteral(".,0123456789-");
    // The field keeps a pointer to the language, so it has to point at the dialog's own copy; the
    // constructor's argument may be gone once the constructor has returned.
    number.piLanguageOffset = &m_side.iLanguage;
    number.bNumeric = true;
    m_pReference->Configure(number);
    m_pTarget->Configure(number);
    SMyEditConfig unit;
    unit.strAllowedChars = QString::fromUtf8("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÜabcdefghijklmnopqrstuvwxyzäöüß"
                                             "/!\"§$%&()=+-*·_°µ ");
    m_pUnit->Configure(unit);
    pCorresponds->setText(LoadLangString(IDS_CORRESPONDS));
    pCorresponds2->setText(LoadLangString(IDS_CORRESPONDS));
    pAduUnit->setText(LoadLangString(IDS_ADU));
    connect(m_pOk, &QPushButton::clicked, this, &CDlgSoftwareConfig::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CDlgSoftwareConfig::reject);
    // The dialog does not talk to the sensor itself. Whoever receives this signal starts the
    // single shot and passes its result to ShowCurrentValue.
    connect(m_pRead, &QPushButton::clicked, this, [this] { emit ReadValueRequested(m_iScaleChannel); });
    // textEdited comes from the user's typing and not from setText, so filling the field in
    // SetUnitLabels does not run back into m_strScaleUnit.
    connect(m_pUnit, &QLineEdit::textEdited, this, [this](const QString& s) { m_strScaleUnit = s; });
    SetUnitLabels();
}

// Writes every text that depends on the language, the sensor's side or the present factor. It also
// resets the reference to the full scale and the target to the matching value, so calling it again
// discards what was typed there.
void CDlgSoftwareConfig::SetUnitLabels()
{
    // A factor of exactly 0 marks a channel that has no scaling yet; title and OK button then
    // speak of creating one instead of changing it.
    const bool bFirst = m_dScaleFactor == 0.0;
    if (!bFirst)
        setWindowTitle(LoadLangString(IDS_CHANGE_SCALING));
    else if (m_side.iLanguage == 2000 || m_side.iLanguage == 4000)
        setWindowTitle(LoadLangString(IDS_CREATE) + QStringLiteral(" de l") +
                       LoadLangString(IDS_SCALING).mid(1));
    else
        setWindowTitle(LoadLangString(IDS_SCALING) + QLatin1Char(' ') + LoadLangString(IDS_CREATE));
    m_pOk->setText(LoadLangString(bFirst ? IDS_CREATE : IDS_CHANGE));
    m_pCancel->setText(LoadLangString(IDS_CANCEL));
    m_pChannelGroup->setTitle(m_side.strGroup);
    m_pSensorGroup->setTitle(LoadLangString(IDS_SENSOR_ADJUSTMENT));
    m_pScalingGroup->setTitle(LoadLangString(IDS_SCALING));
    m_pQuantity->setText(m_side.strQuantity);
    const QString strFullScale =
        !m_side.strFullScale.isEmpty()
            ? m_side.strFullScale
            : LocalizeDecimalSeparator(QString::fromLatin1(QByteArray::number(m_side.dFullScale, 'g', 7)),
                                       m_side.iLanguage);
    m_pFullScale->setText(strFullScale);
    // The reference starts at the full scale because the target below is computed for that same
    // value. The two fields must describe one pair, or pressing OK without an edit would change
    // the factor.
    m_pReference->setText(strFullScale);
    m_pSensorUnit->setText(m_side.strUnit);
    m_pSensorUnit2->setText(m_side.strUnit);
    m_pAdu->setText(QString::number(static_cast<long long>(m_side.dAduFullScale)));
    m_pRead->setText(LoadLangString(IDS_READ_VALUE));
    m_pUnit->setText(m_strScaleUnit);
    // Dividing by the display factor takes the full scale back to the base unit, to which the
    // scale factor applies. With a full scale of 5, a display factor of 0.001 and a scale factor
    // of 0.2 the target is 5 * 0.2 / 0.001 = 1000. Without a scaling it is 0, and a display factor
    // of 0 is caught before the division.
    const double dTarget =
        m_side.dDisplayFactor != 0.0 ? m_side.dFullScale * m_dScaleFactor / m_side.dDisplayFactor : 0.0;
    m_pTarget->setText(LocalizeDecimalSeparator(MeasureRules::FormatScaleValue(dTarget), m_side.iLanguage));
    // A temperature channel gets no unit of the user's.
    const bool bTemperature = m_side.strUnit == QStringLiteral("°C");
    // The reference field and the read button stay enabled, so a temperature can still be read and
    // shown here, but the OK button cannot take it over.
    m_pTarget->setEnabled(!bTemperature);
    m_pUnit->setEnabled(!bTemperature);
    m_pOk->setEnabled(!bTemperature);
}

void CDlgSoftwareConfig::ShowCurrentValue(int iRawA, int iRawB)
{
    // With one sensor, channel 1 takes the second raw value. With several sensors the first one is
    // used whatever the channel number is.
    const int iRaw = !m_bSeveralSensors && m_iScaleChannel == 1 ? iRawB : iRawA;
    m_iRawShown = iRaw;
    const double dValue = iRaw * m_side.dRawFactor * m_side.dDisplayFactor;
    char szText[400];
    // The absolute value is printed just to count the digits before the point; a minus sign would
    // shift the position k by one.
    std::snprintf(szText, sizeof szText, "%f", std::fabs(dValue));
    const int k = static_cast<int>(QString::fromLatin1(szText).indexOf(QLatin1Char('.')));
    // Digits, point and decimals of an unsigned value together fill at most ten characters up to
    // nine leading digits. For 1234.5 k is 4, which gives 5 decimals and "1234.50000"; for 0.024 k
    // is 1 and the 8 is capped to 7. Ten or more leading digits would give a negative number,
    // which becomes 0.
    const int iDecimals = std::clamp(9 - k, 0, 7);
    QString strText = FormatNumber(dValue, iDecimals, m_side.iLanguage);
    if (strText.contains(QLatin1Char(',')) || strText.contains(QLatin1Char('.')))
    {
        // Zeros are cut only behind a decimal separator, which the test above ensures; otherwise
        // 1200 would turn into 12. "1234.50000" becomes "1234.5".
        while (strText.endsWith(QLatin1Char('0')))
            strText.chop(1);
        if (strText.endsWith(QLatin1Char(',')) || strText.endsWith(QLatin1Char('.')))
            strText.chop(1);
    }
    m_pReference->setText(strText);
}

// Replaces the plain closing of QDialog with a check. On a refusal the base method is not called,
// so the dialog stays open with the typed values, and the old factor is kept.
void CDlgSoftwareConfig::accept()
{
    const double dReference = ReadTyped(m_pReference->text());
    const double dTarget = ReadTyped(m_pTarget->text());
    const MeasureRules::SScaleResult res = MeasureRules::ComputeScaleFactor(
        dReference, dTarget, m_side.dFullScale, m_side.dAduFullScale, m_side.dDisplayFactor);
    if (res.eCheck != MeasureRules::EScaleCheck::Ok)
    {
        m_strRefusal = LoadLangString(res.eCheck == MeasureRules::EScaleCheck::ReferenceNotPositive
                                          ? IDS_REFERENCE_REFUSED
                                          : IDS_SCALING_REFUSED);
        // The text is stored before the signal goes out, so a receiver that calls RefusalText gets
        // this refusal and not the previous one.
        emit Refused(m_strRefusal);
        return;
    }
    m_strRefusal.clear();
    // The results must be in place before QDialog::accept, which closes the dialog and tells the
    // caller that they can be read.
    m_dScaleFactor = res.dFactor;
    m_strScaleUnit = m_pUnit->text();
    QDialog::accept();
}
