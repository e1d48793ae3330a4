// The one QApplication of the display tests, made before the first test and shared by all of them.
#include "tests/platform/QtTestEnvironment.h"

namespace
{
[[maybe_unused]] const testing::Environment* const g_qtEnvironment =
    testing::AddGlobalTestEnvironment(new CQtTestEnvironment("test_display"));
} // namespace
