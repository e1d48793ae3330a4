#pragma once

#include "base/ChannelValues.h"

#include <QPointer>

#include <array>

class CAFormChannelX;
class QObject;

// The main window's six channel-view slots. A slot keeps the first view that registered for it;
// the table answers the value processing's question whether a field may be rewritten now.
class CChannelViewTable : public IChannelFieldGate
{
public:
    explicit CChannelViewTable(CChannelValues& rValues);
    ~CChannelViewTable() override;

    // The registration message of a channel view (base + channel, the view as first parameter);
    // false for any other message or when the slot is taken.
    bool OnRegisterMessage(unsigned int nMessage, QObject* pWindow);
    bool Register(int iChannel, CAFormChannelX* pView);
    CAFormChannelX* View(int iChannel) const;

    bool IsFieldUpdateAllowed(int iChannel, EChannelField eField) const override;
    // Button captions of every registered view in the current language.
    void LocalizeChannelViews();

private:
    CChannelValues& m_rValues;
    std::array<QPointer<CAFormChannelX>, kChannelCount> m_apView;
};
