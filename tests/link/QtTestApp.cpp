// The one Qt application of the link tests, made before the first test and shared by all of them:
// the tests over the real port library run the user-interface thread's queue on it.
#include "tests/platform/QtTestEnvironment.h"

namespace
{
[[maybe_unused]] const testing::Environment* const g_qtEnvironment =
    testing::AddGlobalTestEnvironment(new CQtTestEnvironment("test_link"));
} // namespace
