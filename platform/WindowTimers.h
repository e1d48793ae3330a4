#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <memory>

class QTimer;

// The timers of one window, addressed by number. Arming an id that is already armed replaces
// its interval; an armed id fires every interval until it is killed, and each tick calls the
// owner's handler with the id. The window's timer handlers kill their id first, so in practice
// every timer fires once per arming. The table lives and dies with its owner: no tick reaches
// a destroyed owner.
class CWindowTimers : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(unsigned int nId)>;

    explicit CWindowTimers(Handler handler, QObject* parent = nullptr);
    ~CWindowTimers() override;

    void Arm(unsigned int nId, int nMilliseconds);
    void Kill(unsigned int nId);
    void KillAll();
    bool IsArmed(unsigned int nId) const;
    // Interval of an armed id; -1 when it is not armed.
    int IntervalOf(unsigned int nId) const;
    // Runs the handler for an armed id as its tick would; false (nothing runs) when the id is
    // not armed. Tests drive deferred steps with it.
    bool Fire(unsigned int nId);

private:
    void Dispatch(unsigned int nId);

    Handler m_handler;
    std::map<unsigned int, std::unique_ptr<QTimer>> m_timers;
};
