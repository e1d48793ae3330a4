#pragma once

#include <chrono>

// Callback targets through which a port hands received bytes and events on. A target is called on
// the port's reader thread; the bytes passed to a data target are valid only during the call.

template <class R, class A1, class A2> class CPortFunctor2
{
public:
    virtual ~CPortFunctor2() = default;
    virtual R operator()(A1 a1, A2 a2) = 0;
};

// Binds one object and one of its member functions taking (A1, A2).
template <class T, class R, class A1, class A2> class TSpecificPortFunctor2 : public CPortFunctor2<R, A1, A2>
{
public:
    using Member = R (T::*)(A1, A2);
    TSpecificPortFunctor2(T* pObject, Member pMember) : m_pObject(pObject), m_pMember(pMember) {}
    R operator()(A1 a1, A2 a2) override { return (m_pObject->*m_pMember)(a1, a2); }

private:
    T* m_pObject;
    Member m_pMember;
};

// Data target: (bytes, count) for each chunk, in the order read; event target: (event bits,
// argument). Results are ignored. After the last chunk of a burst (what the reader could read
// without waiting) the reader calls EndOfBurst: a target that gathers chunks hands them on there
// at the latest, so no chunk waits for more bytes to come.
// A reader that waits for more bytes with a time limit may call EndOfBurstMayKeep instead: the
// target may then keep what it gathered for at most the time it returns (zero: handed on), so
// that a fast stream is handed on in fewer, larger pieces; the reader calls EndOfBurst once that
// time has passed without more bytes, and before anything else it hands to the targets.
class CPortDataTarget : public CPortFunctor2<bool, const unsigned char*, unsigned int>
{
public:
    virtual void EndOfBurst() {}
    virtual std::chrono::microseconds EndOfBurstMayKeep()
    {
        EndOfBurst();
        return std::chrono::microseconds{0};
    }
};
using CPortEventTarget = CPortFunctor2<bool, unsigned long, unsigned long>;

// Binds one object, its member function taking a chunk and, if given, its members for the end of
// a burst.
template <class T> class TSpecificDataTarget : public CPortDataTarget
{
public:
    using Member = bool (T::*)(const unsigned char*, unsigned int);
    using EndMember = void (T::*)();
    using KeepMember = std::chrono::microseconds (T::*)();
    TSpecificDataTarget(T* pObject, Member pMember, EndMember pEndMember = nullptr, KeepMember pKeepMember = nullptr)
        : m_pObject(pObject), m_pMember(pMember), m_pEndMember(pEndMember), m_pKeepMember(pKeepMember)
    {
    }
    bool operator()(const unsigned char* pBytes, unsigned int nCount) override
    {
        return (m_pObject->*m_pMember)(pBytes, nCount);
    }
    void EndOfBurst() override
    {
        if (m_pEndMember != nullptr)
        {
            (m_pObject->*m_pEndMember)();
        }
    }
    std::chrono::microseconds EndOfBurstMayKeep() override
    {
        if (m_pKeepMember != nullptr)
        {
            return (m_pObject->*m_pKeepMember)();
        }
        return CPortDataTarget::EndOfBurstMayKeep();
    }

private:
    T* m_pObject;
    Member m_pMember;
    EndMember m_pEndMember;
    KeepMember m_pKeepMember;
};
