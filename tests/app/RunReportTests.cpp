#include <gtest/gtest.h>

#include "app/RunReport.h"
#include "platform/Codepage.h"

namespace app {
namespace {

RunReport OneFailedCase(const std::string& strText)
{
    RunReport report;
    report.strSuite = "x.ini";
    report.strOutcome = "Ошибка";
    report.cases.push_back({"jobs", "1) Выгрузить", 2, true, strText, strText});
    report.strLog = strText;
    return report;
}

std::size_t Count(const std::string& strText, const std::string& strPart)
{
    std::size_t n = 0;
    for (std::size_t nAt = strText.find(strPart); nAt != std::string::npos; nAt = strText.find(strPart, nAt + 1))
        ++n;
    return n;
}

TEST(JunitXml, MasksEverySecretBeforeEscaping)
{
    const std::string strXml = JunitXml(OneFailedCase("pw <a&b> pw"), {"", "<a&b>"});
    EXPECT_EQ(Count(strXml, "a&amp;b"), 0u);
    EXPECT_EQ(Count(strXml, "a&b"), 0u);
    // In the failure's message, its text and the log.
    EXPECT_EQ(Count(strXml, "pw **** pw"), 3u) << strXml;
    // Occurrences right after each other, and a secret shorter and longer than the mask.
    for (const char* pszSecret : {"ab", "abcdefgh", "*"}) {
        const std::string strSecret = pszSecret;
        const std::string strMasked = JunitXml(OneFailedCase(strSecret + strSecret + " x " + strSecret), {strSecret});
        EXPECT_EQ(Count(strMasked, "******** x ****"), 3u) << strMasked;
        if (strSecret != "*") {
            EXPECT_EQ(Count(strMasked, strSecret), 0u) << strMasked;
        }
    }
}

TEST(JunitXml, KeepsLineEndsOfAttributesAndDropsWhatXmlCannotHold)
{
    const std::string strXml = JunitXml(OneFailedCase("a\nb\x01\"c\""), {});
    EXPECT_NE(strXml.find("message=\"a&#10;b?&quot;c&quot;\""), std::string::npos) << strXml;
    EXPECT_NE(strXml.find(">a\nb?&quot;c&quot;</failure>"), std::string::npos) << strXml;
    EXPECT_EQ(strXml.find('\x01'), std::string::npos);
    // Every character XML gives a meaning, both ends of the control characters, and the tab.
    const std::string strAll = JunitXml(OneFailedCase("\t'd'\x7F\r&<>\x1F~"), {});
    EXPECT_NE(strAll.find("message=\"&#9;&apos;d&apos;?&#13;&amp;&lt;&gt;?~\""), std::string::npos) << strAll;
    EXPECT_NE(strAll.find(">\t&apos;d&apos;?\r&amp;&lt;&gt;?~</failure>"), std::string::npos) << strAll;
    EXPECT_EQ(strAll.find('\x7F'), std::string::npos);
}

TEST(JunitXml, IsUtf8WithCountsOfTheCases)
{
    RunReport report = OneFailedCase("x");
    report.cases.push_back({"tasks", "М.txt, задача 1", 0, false, "", ""});
    const std::string strXml = JunitXml(report, {});
    EXPECT_EQ(strXml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u);
    EXPECT_TRUE(platform::IsValidUtf8(strXml));
    EXPECT_NE(strXml.find(platform::Cp1251ToUtf8("name=\"М.txt, задача 1\" time=\"0\"/>")), std::string::npos);
    EXPECT_EQ(Count(strXml, " tests=\"2\" failures=\"1\""), 2u) << "the root and the suite";
}

struct CheckLineCase {
    std::string strJobText;
    std::vector<std::string> modules;
};

class CheckErrorLinesTest : public ::testing::TestWithParam<CheckLineCase> {};

TEST_P(CheckErrorLinesTest, NamesTheModuleOfEachErrorLine)
{
    std::vector<std::string> modules;
    for (const CheckError& error : CheckErrorLines(GetParam().strJobText))
        modules.push_back(error.strModule);
    EXPECT_EQ(modules, GetParam().modules);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckErrorLinesTest,
    ::testing::Values(
        CheckLineCase{"Задание выполнено успешно.\n", {}},
        CheckLineCase{"Задание не выполнено:\n{Документ.Заказ.МодульОбъекта(3,2)}: Ожидается ...\n",
                      {"Документ.Заказ.МодульОбъекта"}},
        CheckLineCase{"{А.Б(1,1)}: x\n  {В.Г(2,2)}: y", {"А.Б", "В.Г"}},
        // The shortest line that is one, and the same with the line end of the Designer's files.
        CheckLineCase{"{А(}\n{Б(}\r\n", {"А", "Б"}},
        // Lines that only look like one: no bracket, a bracket after the brace, nothing before it.
        CheckLineCase{"{А.Б}: x\n{А.Б}(1,1): x\n{(1,1)}: x\nx {А(1,1)}: y\n", {}}));

}  // namespace
}  // namespace app
