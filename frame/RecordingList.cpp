/*
 * Grows and empties the recording; a failed allocation becomes a return value.
 */
#include "frame/RecordingList.h"

#include <new>

bool CRecordingList::Append(const Vector& adValue)
{
    try
    {
        m_aVector.push_back(adValue);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

void CRecordingList::Free()
{
    // The swap gives back the capacity, which clear() would keep.
    std::vector<Vector>().swap(m_aVector);
    m_bStarted = false;
    m_nFinished = 0;
}
