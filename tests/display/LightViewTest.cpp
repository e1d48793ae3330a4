/*
 * Drives the light view without a real main frame: it registers with a host, fits its lamp into
 * the window and maps a numeric state to a lamp colour. SetLightState stores a state and shows its
 * lamp, while OnTestStep changes the shown lamp alone, so the two can differ.
 */
#include "display/AFormLight.h"
#include "display/DisplayFrameHost.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Records light views without owning them; the other host calls do nothing.
class CFrameStandIn : public IDisplayFrameHost
{
public:
    std::vector<CAFormLight*> m_apLight;
    void RegisterChannelView(CAFormChannelX&) override {}
    void RegisterDiagramView(CAFormDiagram&) override {}
    void RegisterLightView(CAFormLight& rView) override { m_apLight.push_back(&rView); }
    void TakeKeyboardFocus() override {}
};

TEST(LightView, RegistersAndLaysTheLampOutAsACentredSquare)
{
    CFrameStandIn frame;
    CAFormLight view;
    view.resize(400, 100);
    view.OnInitialUpdate(&frame);
    view.OnInitialUpdate(&frame); // announced once only
    EXPECT_EQ(frame.m_apLight, std::vector<CAFormLight*>{&view});

    const struct
    {
        int cx, cy;
        // The side is the shorter edge and the rest is halved: 400 x 100 leaves 300, so x is 150.
        // An odd rest rounds down: 301 - 100 = 201 gives y = 100.
        QRect rc;
    } cases[] = {{400, 100, QRect(150, 0, 100, 100)}, {100, 301, QRect(0, 100, 100, 100)}, {50, 50, QRect(0, 0, 50, 50)}};
    for (const auto& c : cases)
    {
        // Starting from 0 makes the later call with 2 a change of state in each case.
        view.SetLightState(0);
        view.resize(c.cx, c.cy);
        QCoreApplication::processEvents();
        view.SetLightState(2); // lays out with the current size as well
        EXPECT_EQ(view.LampGeometry(), c.rc) << c.cx << "x" << c.cy;
    }
}

TEST(LightView, StatesAndTestSteps)
{
    CAFormLight view;
    view.resize(200, 200);
    // A null host is accepted, so the view also works unregistered.
    view.OnInitialUpdate(nullptr);
    EXPECT_EQ(view.GetLightState(), -1);
    EXPECT_EQ(view.ShownLamp(), ELightState::Off);

    view.SetLightState(2);
    // Values outside the known states are ignored and the previous 2 stays, with its red lamp.
    for (int iBad : {5, -2, 3})
    {
        view.SetLightState(iBad);
        EXPECT_EQ(view.GetLightState(), 2);
        EXPECT_EQ(view.ShownLamp(), ELightState::NotOk);
    }
    view.SetLightState(0);
    EXPECT_EQ(view.ShownLamp(), ELightState::Ok);

    // Red, yellow, green, red again; the stored state stays.
    const ELightState expected[] = {ELightState::NotOk, ELightState::Yellow, ELightState::Ok, ELightState::NotOk};
    for (ELightState e : expected)
    {
        view.OnTestStep();
        EXPECT_EQ(view.ShownLamp(), e);
    }
    // The steps ended on red, yet the stored 0 still stands for green.
    EXPECT_EQ(view.GetLightState(), 0);

    // The lamps differ in colour at their centre.
    const QImage red = CAFormLight::LampPicture(ELightState::NotOk, 100).toImage();
    const QImage green = CAFormLight::LampPicture(ELightState::Ok, 100).toImage();
    EXPECT_GT(qRed(red.pixel(50, 50)), qGreen(red.pixel(50, 50)));
    EXPECT_GT(qGreen(green.pixel(50, 50)), qRed(green.pixel(50, 50)));
}
} // namespace
