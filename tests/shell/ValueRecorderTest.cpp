// The value recorder on its own: the recording of a run that finds no memory for its first vector
// says so. Memory is refused by this executable's operator new, on the test's thread only and only
// while a test asks for it.
#include "frame/ValueRecorder.h"

#include "base/ChannelValues.h"
#include "testsupport/IdleChannelHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace
{
thread_local bool t_bRefuseMemory = false;

void* RefusableAllocation(std::size_t n) noexcept
{
    return t_bRefuseMemory ? nullptr : std::malloc(n != 0 ? n : 1);
}
} // namespace

void* operator new(std::size_t n)
{
    if (void* p = RefusableAllocation(n))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n)
{
    if (void* p = RefusableAllocation(n))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    return RefusableAllocation(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    return RefusableAllocation(n);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

namespace
{
// Counts what the recorder tells the measurement.
class CRecorderWitness : public IValueRecorderHost
{
public:
    void OnRecordingStarted(SCsvExportSnapshot&) override { ++nStarted; }
    void OnRecordingFull() override { ++nFull; }
    void FillRowFacts(SCsvRowInput&) override {}
    int nStarted = 0;
    int nFull = 0;
};

TEST(ValueRecorder, NoMemoryForTheFirstVectorIsReported)
{
    SChannelSettings settings;
    CIdleChannelHost measurement; // a run on, its recording not started
    measurement.bRecordingStarted = false;
    CChannelValues values(settings, measurement, measurement);
    CRecorderWitness witness;
    CValueRecorder recorder(settings, values, witness);

    // No channel in use: nothing but the recording's own list asks for memory.
    t_bRefuseMemory = true;
    recorder.StoreValueVector({1.0, 2.0, 3.0, 4.0, 0.0, 0.0});
    t_bRefuseMemory = false;
    EXPECT_EQ(witness.nStarted, 1);
    EXPECT_EQ(witness.nFull, 1) << "the user hears that the memory is full";
    EXPECT_TRUE(recorder.Recording().IsEmpty());

    recorder.Recording().Free();
    recorder.StoreValueVector({1.0, 2.0, 3.0, 4.0, 0.0, 0.0});
    EXPECT_EQ(witness.nStarted, 2);
    EXPECT_EQ(witness.nFull, 1) << "with memory nothing is reported";
    ASSERT_EQ(recorder.Recording().Count(), 1u);
    EXPECT_EQ(recorder.Recording()[0][3], 4.0);
}
} // namespace
