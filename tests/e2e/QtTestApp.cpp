// The one Qt application of the end-to-end tests, made before the first test and shared by all of
// them: the link's user-interface thread runs its queue on it.
#include "tests/platform/QtTestEnvironment.h"

namespace
{
[[maybe_unused]] const testing::Environment* const g_qtEnvironment =
    testing::AddGlobalTestEnvironment(new CQtTestEnvironment("test_e2e"));
} // namespace
