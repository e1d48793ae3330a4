// The one Qt application of the chart tests, on the offscreen platform: text metrics and pictures
// need a GUI application.
#include "tests/platform/QtTestEnvironment.h"

namespace
{
[[maybe_unused]] const testing::Environment* const g_qtEnvironment =
    testing::AddGlobalTestEnvironment(new CQtTestEnvironment("test_chart"));
} // namespace
