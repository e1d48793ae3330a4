// One QApplication for the platform tests, on the offscreen platform so they run without a
// display also when started directly.
#include "tests/platform/QtTestEnvironment.h"

namespace
{
[[maybe_unused]] const testing::Environment* const g_qtEnvironment =
    testing::AddGlobalTestEnvironment(new CQtTestEnvironment("test_platform"));
} // namespace
