// The one Qt application of the output tests (offscreen platform, Berlin time zone).
#include "tests/platform/QtTestEnvironment.h"

namespace
{
[[maybe_unused]] const testing::Environment* const g_qtEnvironment =
    testing::AddGlobalTestEnvironment(new CQtTestEnvironment("test_output"));
} // namespace
