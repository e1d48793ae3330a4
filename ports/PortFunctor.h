#pragma once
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
class CPortDataTarget : public CPortFunctor2<bool, const unsigned char*, unsigned int>
{
public:
    virtual void EndOfBurst() {}
};
using CPortEventTarget = CPortFunctor2<bool, unsigned long, unsigned long>;

// Binds one object, its member function taking a chunk and, if given, its member for the end of
// a burst.
template <class T> class TSpecificDataTarget : public CPortDataTarget
{
public:
    using Member = bool (T::*)(const unsigned char*, unsigned int);
    using EndMember = void (T::*)();
    TSpecificDataTarget(T* pObject, Member pMember, EndMember pEndMember = nullptr)
        : m_pObject(pObject), m_pMember(pMember), m_pEndMember(pEndMember)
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

private:
    T* m_pObject;
    Member m_pMember;
    EndMember m_pEndMember;
};
