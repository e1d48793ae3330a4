/*
 * Checks the judging of two measured values against limit texts, and the record kept of it.
 * Execute takes six values, picks one per condition by index, reads the limits through text and
 * writes a verdict of 1 or 0 for each. An index that names no value raises message boxes, which
 * the fixture's presenter collects for the test to count. The record is static and holds the
 * latest run, so it is read right after Execute.
 */
#include "display/Validation_IO_NIO.h"

#include "testsupport/ScopedBoxes.h"

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>

namespace
{
struct ValidationFixture : ::testing::Test
{
    CScopedBoxes boxes;
    // Must stay declared after boxes, since members are initialised in declaration order and this
    // one calls into it.
    CScriptedBoxPresenter* pBoxes = boxes.Get();
};

TEST_F(ValidationFixture, VerdictsOfBothConditions)
{
    // Values of A, B, C, D, P1, P2.
    const std::array<double, 6> adValues{1.4, -2.0, 10.0, 1e30, 0.25, -1e30};
    const struct
    {
        const char* pszName;
        // Index into adValues; -1 switches the condition off, which counts as passed.
        int iMeasurand1, iMeasurand2;
        const char *pszLower1, *pszUpper1, *pszLower2, *pszUpper2;
        // 1 is a pass and 0 a fail. In the "abc" row the lower limit becomes 0, so -2.0 lies below
        // it and fails.
        int nResult1, nResult2;
        size_t nBoxes;
    } cases[] = {
        {"decimal comma: 1,5 above 1.4 fails", 0, 1, "1,5", "", "", "", 0, 1, 0},
        {"empty limits pass anything", 3, 5, "", "", "", "", 1, 1, 0},
        {"no second condition", 2, -1, "9.5", "10.5", "100", "200", 1, 1, 0},
        {"undefined measurand: two messages, passes", 7, 0, "5", "6", "1", "2", 1, 1, 2},
        {"a value on either limit passes", 2, 4, "10", "10.0", "0.25", "0,25", 1, 1, 0},
        {"upper limit below the value fails", 2, 1, "", "9.999", "-3", "-2.5", 0, 0, 0},
        {"a limit text without a number reads as 0", 1, 4, "abc", "", "", "x1", 0, 0, 0},
        {"leading number of a text with a unit", 4, 0, "0.2 Nm", "0.3Nm", "", "1.4e0 ", 1, 1, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // One presenter serves the whole table, so boxes of an earlier row would spoil the count.
        pBoxes->ClearRecord();
        // 9 is no verdict, so a result that Execute left unwritten shows up.
        std::uint8_t by1 = 9, by2 = 9;
        CValidation_IO_NIO().Execute(by1, by2, adValues, c.iMeasurand1, c.iMeasurand2, c.pszLower1, c.pszUpper1,
                                     c.pszLower2, c.pszUpper2);
        EXPECT_EQ(by1, c.nResult1);
        EXPECT_EQ(by2, c.nResult2);
        ASSERT_EQ(pBoxes->Boxes().size(), c.nBoxes);
        for (const SBoxRequest& box : pBoxes->Boxes())
        {
            EXPECT_EQ(box.strText, "one of measurands for IO/NIO Control cannot be defined");
            EXPECT_EQ(box.eButtons, EBoxButtons::Ok);
        }
    }
}

TEST_F(ValidationFixture, RecordsWhatWasJudgedForTheResultFile)
{
    const std::array<double, 6> adValues{1.0, 2.0, 3.0, 4.0, 5.5, 6.5};
    const struct
    {
        int iMeasurand1, iMeasurand2;
        double dValue1, dValue2;
        // P1 and P2 share one name id, while A, B and D have their own; a condition that is off
        // records value 0 and id 0.
        int iName1, iName2;
    } cases[] = {{0, 3, 1.0, 4.0, 5321, 5324}, {4, 5, 5.5, 6.5, 5033, 5033}, {1, -1, 2.0, 0.0, 5322, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.iMeasurand1);
        std::uint8_t by1 = 0, by2 = 0;
        CValidation_IO_NIO().Execute(by1, by2, adValues, c.iMeasurand1, c.iMeasurand2, "", "", "", "");
        const SIoNioRecord& record = CValidation_IO_NIO::LastRecord();
        EXPECT_EQ(record.aiMeasurand[0], c.iMeasurand1);
        EXPECT_EQ(record.aiMeasurand[1], c.iMeasurand2);
        EXPECT_EQ(record.adValue[0], c.dValue1);
        EXPECT_EQ(record.adValue[1], c.dValue2);
        EXPECT_EQ(record.aiNameId[0], c.iName1);
        EXPECT_EQ(record.aiNameId[1], c.iName2);
    }
}

// The user's locale may write numbers with a comma; the limits are read the same either way.
TEST(ValidationLimitText, ReadTheSameUnderAGermanLocale)
{
    // Copied into a string because a later setlocale call may overwrite the returned buffer.
    const std::string strOld = std::setlocale(LC_NUMERIC, nullptr);
    // A failed call returns null and leaves the locale unchanged, so the checks below still run.
    const bool bGerman = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    EXPECT_EQ(CValidation_IO_NIO::ReadLimit("1,5"), 1.5);
    EXPECT_EQ(CValidation_IO_NIO::ReadLimit("-2.25"), -2.25);
    EXPECT_EQ(CValidation_IO_NIO::ReadLimit("-3.402823466e+38"), -3.402823466e+38);
    EXPECT_EQ(CValidation_IO_NIO::ReadLimit("Nm"), 0.0);
    // The locale belongs to the whole process, so it is put back; the checks above are EXPECTs,
    // which do not leave the test before this line.
    std::setlocale(LC_NUMERIC, strOld.c_str());
    if (!bGerman)
        GTEST_LOG_(INFO) << "de_DE.UTF-8 is not installed; read under the C locale only";
}
} // namespace
