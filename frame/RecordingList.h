#pragma once

#include <array>
#include <cstddef>
#include <vector>

// The frame's list of recorded value vectors (channels A to D of each). It has one owner and hands
// out no pointers into itself, so freeing it can leave nothing dangling.
class CRecordingList
{
public:
    using Vector = std::array<double, 4>;

    // Appends a vector; false when no memory could be had.
    bool Append(const Vector& adValue);
    void Free();
    bool IsEmpty() const { return m_aVector.empty(); }
    std::size_t Count() const { return m_aVector.size(); }
    const Vector& operator[](std::size_t i) const { return m_aVector[i]; }
    // The recording has started (its first vector came in).
    bool IsStarted() const { return m_bStarted; }
    void MarkStarted() { m_bStarted = true; }
    // The count as it was when the measurement ended.
    std::size_t FinishedCount() const { return m_nFinished; }
    void MarkFinished() { m_nFinished = m_aVector.size(); }

private:
    std::vector<Vector> m_aVector;
    bool m_bStarted = false;
    std::size_t m_nFinished = 0;
};
