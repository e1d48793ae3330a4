#pragma once

#include <QPixmap>
#include <QWidget>

class IDisplayFrameHost;
class QLabel;

// States of the OK/not-OK light, as the measure page sets them.
enum class ELightState : int
{
    Off = -1,
    Ok = 0,
    Yellow = 1,
    NotOk = 2,
};

// The OK/not-OK light: the verdict of the last measurement as a large lamp, a centred square that
// fills the smaller side of the view.
class CAFormLight : public QWidget
{
public:
    static constexpr int IDD = 210;
    // Second parameter of the registration with the main window.
    static constexpr int REGISTRATION_TAG = 222;

    explicit CAFormLight(QWidget* pParent = nullptr);

    // Runs once the view is in its bar: registers the view with the main window.
    void OnInitialUpdate(IDisplayFrameHost* pHost);
    // Values other than -1, 0, 1, 2 are ignored.
    void SetLightState(int iState);
    int GetLightState() const { return m_iLightState; }
    // The test step: red, yellow, green in turn, without changing the stored state.
    void OnTestStep();

    // What the lamp shows now, and where.
    ELightState ShownLamp() const { return m_eShown; }
    QRect LampGeometry() const;

    // The lamp picture of a state.
    static QPixmap LampPicture(ELightState eState, int nSide);

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void ShowLamp(ELightState eState);
    void LayOut(int cx, int cy);

    bool m_bFirstUpdate = true;
    IDisplayFrameHost* m_pFrameHost = nullptr; // the main window, which owns the view
    QLabel* m_pPicture = nullptr;
    int m_iLightState = -1;
    ELightState m_eShown = ELightState::Off;
};
