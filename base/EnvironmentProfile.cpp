/*
 * Keeps a window's placement and facts about the system in the profile store, and puts the window
 * back at the next start. SaveWindowPlacement and SaveSystemInfo write the rectangle, the closing
 * monitor and the reset flag that RestoreWindowPlacement reads. The work area, screens and desktop
 * in m_sEnvReg must be filled before a restore, and the monitor rectangles used by MonitorOfRect
 * must have been enumerated. The remaining methods keep the first-start marker, compare the
 * account with a stored one and delete a key tree.
 */
#include "base/Environment.h"

#include "platform/ProfileStore.h"

#include <QWidget>

#include <algorithm>
#include <array>

namespace
{
// Saving and restoring share this section name; changing it makes placements already stored
// unreachable.
const QString kWindowPos = QStringLiteral("AllViewState\\Configs\\WindowPos");
const QString kSystemInfo = QStringLiteral("AllViewState\\Configs\\SystemInfo");
const QString kDespiteReset = QStringLiteral("DespiteReset");

// The first-start marker moves one step per start until it reaches the final marker.
const std::array<QString, 5> kFirstStartMarkers = {
    QStringLiteral("649671726937360450STR_FIRST_TIME_OF_APP_0"),
    QStringLiteral("666666176937360451STR_FIRST_TIME_OF_APP_1"),
    QStringLiteral("649671726937360452STR_FIRST_TIME_OF_APP_2"),
    QStringLiteral("649671726937360453STR_FIRST_TIME_OF_APP_3"),
    QStringLiteral("\"Hello World!\"STR_FIRST_T_NO_ITS_NOT"),
};

// The rectangle includes the window's decoration, which PlaceWindow takes off again. Passing width
// and height avoids QRect::right(), which lies one less than left plus width.
SRect OuterRect(const QWidget& frame)
{
    const QRect outer = frame.frameGeometry();
    return SRect::FromSize(outer.x(), outer.y(), outer.width(), outer.height());
}

bool Between(int value, int low, int high)
{
    return value >= low && value <= high;
}
} // namespace

int CEnvironment::DeleteRegKeyTree(CProfileStore& app, const QString& sectionPath)
{
    return app.DeleteKeyTree(sectionPath) ? 1 : 0;
}

// True only when the marker read is the first one, which is also the default for a missing entry.
// Each call moves the stored marker on, so a second call in the same run returns false. The member
// keeps the marker that was read, not the one written.
bool CEnvironment::TestFirstTimeOfApp(CProfileStore& app)
{
    const QString section = QStringLiteral("Language");
    const QString entry = QStringLiteral("IsFirstTimeOfApp");
    m_sEnvReg.strFirstTimeOfApp = app.GetProfileString(section, entry, kFirstStartMarkers[0]);
    // Stops before the last marker, so step + 1 stays inside the array and the final marker is
    // never moved on.
    for (std::size_t step = 0; step + 1 < kFirstStartMarkers.size(); ++step)
    {
        if (m_sEnvReg.strFirstTimeOfApp != kFirstStartMarkers[step])
            continue;
        app.WriteProfileString(section, entry, kFirstStartMarkers[step + 1]);
        if (step == 0)
        {
            m_sEnvReg.bFirstTimeOfApp = 1;
            return true;
        }
        return false;
    }
    // The final marker, or a text that equals none of them, leaves the store untouched.
    return false;
}

// Only the stored names are trimmed and lowered; the names in m_sEnvReg are compared as they are,
// so they must be in lower case to match.
bool CEnvironment::IsSensorLogAccount(CProfileStore& app) const
{
    const QString user = app.GetProfileString(QStringLiteral("Settings"), QStringLiteral("SensorLogUserName"))
                             .trimmed()
                             .toLower();
    const QString domain =
        app.GetProfileString(QStringLiteral("Settings"), QStringLiteral("SensorLogDomainName"))
            .trimmed()
            .toLower();
    // Both settings are required; without this test, two empty settings would match an account
    // whose names are empty.
    if (user.isEmpty() || domain.isEmpty())
        return false;
    return user == m_sEnvReg.strUserName && domain == m_sEnvReg.strDomainName;
}

int CEnvironment::RestoreWindowPlacement(QWidget& frame, CProfileStore& app)
{
    const SRect& work = m_sEnvReg.rectWorkArea;
    // The stored values come from a file anybody may have edited: they are brought into the range
    // a window system can place (16-bit coordinates) before anything is computed with them.
    const auto coordinate = [&](const char* pszEntry, int iDefault) {
        return std::clamp(app.GetProfileInt(kWindowPos, QString::fromLatin1(pszEntry), iDefault), -32768,
                          32767);
    };
    // A size of at least 1 keeps the stored rectangle from being empty, and the upper limit keeps
    // position plus size at 65534 or less.
    const auto extent = [&](const char* pszEntry, int iDefault)
    { return std::clamp(app.GetProfileInt(kWindowPos, QString::fromLatin1(pszEntry), iDefault), 1, 32767); };
    const SRect stored = SRect::FromSize(coordinate("X", work.left), coordinate("Y", work.top),
                                         extent("CX", work.Width()), extent("CY", work.Height()));
    // The default of 1 sends a store without this entry down the reset path.
    const int reset = app.GetProfileInt(kDespiteReset, QStringLiteral("IsRegResetedFromView"), 1);

    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    if (reset != 0)
    {
        // Settings reset or never saved: a default window on the monitor it was closed on.
        const int workSlot = MonitorOfRect(work);
        // Without a stored monitor, the one holding the largest share of the stored rectangle is
        // taken.
        const int closedSlot =
            app.GetProfileInt(kDespiteReset, QStringLiteral("ClosedScreen"), MonitorOfRect(stored));
        SRect area = work;
        // The range test guards the index into the two screens. The work area is known for one
        // monitor only; the other is used with its full rectangle.
        if (closedSlot == 0 || closedSlot == 1)
            area = workSlot == closedSlot ? work : m_sEnvReg.rectSystemScreen[closedSlot];
        if (area.IsEmpty()) // that monitor is gone
            area = work;
        DefaultWindowRect(area, x, y, cx, cy);
        SRect rect = SRect::FromSize(x, y, cx, cy);
        // This call also refreshes the presence flags tested next. The flag can be 0 only for slot
        // 0, which is returned when the rectangle overlaps no monitor.
        const int slot = MonitorOfRect(rect);
        if (m_bMonitorPresent[slot] != 0)
        {
            // Fits into the whole desktop, not just the chosen area. A work area of 1920x1040 at
            // 0,0 gives a default of 1632x1020 at 25,25; on a 1920x1080 desktop the right edge is
            // then cut from 1657 to 1600.
            ClampRectToArea(rect, m_sEnvReg.rectDesktop);
        }
        else
        {
            DefaultWindowRect(work, x, y, cx, cy);
            rect = SRect::FromSize(x, y, cx, cy);
        }
        PlaceWindow(frame, rect);
        return 1;
    }

    // A stored rectangle is kept while its top-left corner can still be reached on a monitor.
    bool xOnScreen = false;
    bool yOnScreen = false;
    for (const SRect& monitor : m_sEnvReg.rectSystemScreen)
    {
        if (monitor.IsNull())
            continue;
        // On a monitor from 0 to 1920, a left edge from -50 to 1870 counts as reachable.
        xOnScreen = xOnScreen || Between(stored.left, monitor.left - 50, monitor.right - 50);
        // With a top of 0 and a bottom of 1080, the accepted range is -30 to 1070.
        yOnScreen = yOnScreen || Between(stored.top, monitor.top - 30, monitor.bottom - 10);
    }
    if (xOnScreen && yOnScreen)
    {
        // Placed without clamping, so a window larger than its monitor keeps its size.
        PlaceWindow(frame, stored);
        return 1;
    }
    DefaultWindowRect(work, x, y, cx, cy);
    PlaceWindow(frame, SRect::FromSize(x, y, cx, cy));
    return 1;
}

void CEnvironment::PlaceWindow(QWidget& frame, const SRect& rect) const
{
    // The rectangle is the outer one; the decoration (once the window has one) comes off the
    // size of the inner part. Moving and sizing never raises or activates the window.
    const QRect outer = frame.frameGeometry();
    const QRect inner = frame.geometry();
    const int extraWidth = outer.width() - inner.width();
    const int extraHeight = outer.height() - inner.height();
    // move() takes the position of the outer frame while resize() takes the inner size. With
    // decoration of 16x39, a rectangle of 1000x700 is resized to 984x661.
    frame.move(rect.left, rect.top);
    frame.resize(std::max(rect.Width() - extraWidth, 1), std::max(rect.Height() - extraHeight, 1));
}

// For a maximized window only the flag is written, so the position and size of the last normal
// state stay in the store.
int CEnvironment::SaveWindowPlacement(const QWidget& frame, CProfileStore& app)
{
    if (frame.isMaximized())
    {
        app.WriteProfileInt(kWindowPos, QStringLiteral("IsMaximized"), 1);
        return 1;
    }
    const SRect outer = OuterRect(frame);
    app.WriteProfileInt(kWindowPos, QStringLiteral("IsMaximized"), 0);
    app.WriteProfileInt(kWindowPos, QStringLiteral("X"), outer.left);
    app.WriteProfileInt(kWindowPos, QStringLiteral("Y"), outer.top);
    app.WriteProfileInt(kWindowPos, QStringLiteral("CX"), outer.Width());
    app.WriteProfileInt(kWindowPos, QStringLiteral("CY"), outer.Height());
    return 1;
}

int CEnvironment::SaveSystemInfo(const QWidget& frame, CProfileStore& app)
{
    // The slot is 0 or 1, the same index RestoreWindowPlacement uses for the stored screens.
    app.WriteProfileInt(kDespiteReset, QStringLiteral("ClosedScreen"), MonitorOfRect(OuterRect(frame)));
    // A value other than 0 makes the next restore choose a default window over the stored
    // rectangle.
    app.WriteProfileInt(kDespiteReset, QStringLiteral("IsRegResetedFromView"), m_sEnvReg.iRegResetedFromView);

    // The work area is read afresh before it is written; the language, user and monitor values
    // below come from m_sEnvReg as it stands.
    m_sEnvReg.rectWorkArea = GetWorkArea();
    const SRect& work = m_sEnvReg.rectWorkArea;
    app.WriteProfileInt(kSystemInfo, QStringLiteral("Monitor_WorkArea__X"), work.left);
    app.WriteProfileInt(kSystemInfo, QStringLiteral("Monitor_WorkArea__Y"), work.top);
    app.WriteProfileInt(kSystemInfo, QStringLiteral("Monitor_WorkArea_CX"), work.Width());
    app.WriteProfileInt(kSystemInfo, QStringLiteral("Monitor_WorkArea_CY"), work.Height());
    app.WriteProfileInt(kSystemInfo, QStringLiteral("WinUser_Sprach_ID"), m_sEnvReg.langidSysLanguage);
    app.WriteProfileString(kSystemInfo, QStringLiteral("WinUser_Sprach_Str_F"), m_sEnvReg.strSysLanguageName);
    app.WriteProfileString(kSystemInfo, QStringLiteral("WinUser_Sprach_Str_S"), m_sEnvReg.strSysLanguageCode);
    app.WriteProfileInt(kSystemInfo, QStringLiteral("WinUser_Sprach_App_SUM"), m_sEnvReg.iSysLanguageOffset);
    app.WriteProfileString(kSystemInfo, QStringLiteral("SystemEnvBenutzer"), m_sEnvReg.strUserName);
    app.WriteProfileInt(kSystemInfo, QStringLiteral("Monitor_Anzahl"), m_sEnvReg.iNumberOfMonitors);
    for (int slot = 0; slot < 2; ++slot)
    {
        const SRect& monitor = m_sEnvReg.rectSystemScreen[slot];
        const QString prefix = QStringLiteral("Monitor_") + QString::number(slot);
        app.WriteProfileInt(kSystemInfo, prefix + QStringLiteral("__X"), monitor.left);
        app.WriteProfileInt(kSystemInfo, prefix + QStringLiteral("__Y"), monitor.top);
        app.WriteProfileInt(kSystemInfo, prefix + QStringLiteral("_CX"), monitor.Width());
        app.WriteProfileInt(kSystemInfo, prefix + QStringLiteral("_CY"), monitor.Height());
    }
    return 1;
}
