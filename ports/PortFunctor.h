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

// Data target: (bytes, count); event target: (event bits, argument). Results are ignored.
using CPortDataTarget = CPortFunctor2<bool, const unsigned char*, unsigned int>;
using CPortEventTarget = CPortFunctor2<bool, unsigned long, unsigned long>;
