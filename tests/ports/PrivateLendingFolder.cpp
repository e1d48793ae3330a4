// Every port manager of the port tests that lends its port does so in a folder of the executable's
// own: none of them meets a running program of the user's, nor leaves a folder in the user's
// runtime or temporary folder.
#include "LendingFolder.h"

#include <memory>

namespace
{
class CPrivateLendingFolder : public ::testing::Environment
{
public:
    void SetUp() override { m_pFolder = std::make_unique<CLendingFolder>(); }
    void TearDown() override { m_pFolder.reset(); }

private:
    std::unique_ptr<CLendingFolder> m_pFolder;
};

[[maybe_unused]] const testing::Environment* const g_lendingEnvironment =
    testing::AddGlobalTestEnvironment(new CPrivateLendingFolder);
} // namespace
