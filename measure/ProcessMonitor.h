#pragma once

#include <QGroupBox>
#include <QString>
#include <QStringList>

#include <array>

class CLedButton;
class CProfileStore;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The developers' process monitor of the measure-and-diagram page: the per-sensor counters of the
// multi-sensor stream, the trigger's restart attempts, the status LED and the switches that replace
// or disturb the streamed values. It only shows and holds controls; the page keeps the counters and
// decides who sees the group.
class CProcessMonitor : public QGroupBox
{
    Q_OBJECT

public:
    static constexpr int COUNTERS = 7;
    static constexpr int SENSORS = 4;
    static constexpr int IDC_GROUP = 1370;
    static constexpr int IDC_RESTARTS = 1204;
    static constexpr int IDC_MONITOR_OFF = 1770;
    static constexpr int IDC_ARTIFICIAL = 1777;
    static constexpr int IDC_ONE_GAP = 1778;
    static constexpr int IDC_TWO_GAPS = 1779;
    static constexpr int IDC_GAP_SENSOR = 1771;
    static constexpr int IDC_GAP_BYTE = 1772;
    static constexpr int IDC_FIRST_GAP_SENSOR = 1773;
    static constexpr int IDC_FROM_VALUE = 1784;
    // The statics of sensor 1 of each counter row; sensors 2..4 follow on.
    static constexpr std::array<int, COUNTERS> kCounterIds{1381, 1385, 1391, 1401, 1405, 1441, 1446};
    // The profile entries (section "Settings") that name the developers: whole login names, and
    // parts of login names, each list separated by ';'; both compared case-sensitively.
    static constexpr const char* kProfileSection = "Settings";
    static constexpr const char* kUserNamesEntry = "ProcessMonitorUserNames";
    static constexpr const char* kUserPartsEntry = "ProcessMonitorUserNameParts";

    explicit CProcessMonitor(QWidget* pParent);

    void SetLanguageTexts();
    void ShowCounter(int iCounter, int iSensor, int iValue);
    void ShowTriggerRestarts(int nRestarts);
    // The page's status LED sits in the monitor's abort group and is shown with it.
    void AdoptStatusLed(CLedButton* pLed);

    QLabel* Counter(int iCounter, int iSensor) const;
    QPushButton* OffButton() const { return m_pOff; }
    QCheckBox* Box(int iId) const;
    // The value edits 1771..1776 and 1784.
    QLineEdit* Edit(int iId) const;
    int EditValue(int iId) const;

    static bool IsDeveloper(const QString& strUser, const QStringList& names, const QStringList& parts);
    static bool IsDeveloper(const QString& strUser, const CProfileStore& rProfile);

private:
    std::array<std::array<QLabel*, SENSORS>, COUNTERS> m_apCounter{};
    std::array<QLabel*, 11> m_apCaption{};
    QLabel* m_pRestarts = nullptr;
    QGroupBox* m_pAbortGroup = nullptr;
    QPushButton* m_pOff = nullptr;
    QCheckBox* m_pArtificial = nullptr;
    QCheckBox* m_pOneGap = nullptr;
    QCheckBox* m_pTwoGaps = nullptr;
    std::array<QLineEdit*, 7> m_apEdit{}; // 1771..1776, then 1784
};
