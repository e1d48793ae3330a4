// One QApplication for the platform tests, on the offscreen platform so they run without a
// display also when started directly.
#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace
{

class CQtApplicationEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("TZ", "Europe/Berlin");
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_name[16] = "test_platform";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
};

const testing::Environment* const g_qtEnvironment =
    testing::AddGlobalTestEnvironment(new CQtApplicationEnvironment);

} // namespace
