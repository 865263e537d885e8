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
    // Occurrences one after the other, and a secret shorter and longer than the mask.
    for (const char* pszSecret : {"ab", "abcdefgh", "*"}) {
        const std::string strSecret = pszSecret;
        const std::string strMasked = JunitXml(OneFailedCase(strSecret + "," + strSecret + " x " + strSecret), {strSecret});
        EXPECT_EQ(Count(strMasked, "****,**** x ****"), 3u) << strMasked;
        if (strSecret != "*") {
            EXPECT_EQ(Count(strMasked, strSecret), 0u) << strMasked;
        }
    }
}

struct MaskCase {
    const char* pszSecret;
    const char* pszText;
    const char* pszMasked;
};

class JunitMaskTest : public ::testing::TestWithParam<MaskCase> {};

// A secret is masked where it stands whole, in every text of the report: the suite's name, its
// time stamp and properties, each case's class, name, message and text, and the log.
TEST_P(JunitMaskTest, MasksTheSecretWhereItStandsWholeInEveryText)
{
    const MaskCase& c = GetParam();
    RunReport report;
    for (std::string* pText : {&report.strSuite, &report.strTimestamp, &report.strOutcome, &report.strExtension,
                               &report.strStop, &report.strLog})
        *pText = c.pszText;
    report.cases.push_back({c.pszText, c.pszText, 0, true, c.pszText, c.pszText});
    const std::string strXml = JunitXml(report, {"", c.pszSecret, "другой"});
    const std::string strMasked = platform::Cp1251ToUtf8(c.pszMasked);
    // Eight attributes, the failure's text and the log.
    EXPECT_EQ(Count(strXml, "\"" + strMasked + "\""), 8u) << strXml;
    EXPECT_EQ(Count(strXml, ">" + strMasked + "<"), 2u) << strXml;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JunitMaskTest,
    ::testing::Values(
        // A one-letter secret leaves the words that hold its letter, and goes where it stands alone.
        MaskCase{"е", "2) Изменить файлы", "2) Изменить файлы"},
        MaskCase{"е", "е", "****"},
        MaskCase{"е", "пароль е, код е", "пароль ****, код ****"},
        MaskCase{"1", "Задание 1 из 10", "Задание **** из 10"},
        // Inside a longer word, at either end of one, and the word it is.
        MaskCase{"код", "кодировка, штрихкод, код", "кодировка, штрихкод, ****"},
        MaskCase{"код", "кодкод", "кодкод"},
        MaskCase{"код", "код,код", "****,****"},
        // At the ends of the text and beside what is no word character.
        MaskCase{"код", "код x", "**** x"},
        MaskCase{"код", "x код", "x ****"},
        MaskCase{"код", "(код)", "(****)"},
        MaskCase{"код", "/UC\"код\"", "/UC&quot;****&quot;"},
        // Digits, "_", Latin letters and Ё are word characters; other signs are not.
        MaskCase{"pw", "pwd pw_ 7pw pw", "pwd pw_ 7pw ****"},
        MaskCase{"ёж", "ёжик Ёж ёж", "ёжик Ёж ****"},
        MaskCase{"7", "№7 17 7_ 7", "№**** 17 7_ ****"},
        // An end of the secret that is no word character joins no word.
        MaskCase{"-x-", "a-x-b", "a****b"},
        MaskCase{"*", "**", "********"},
        MaskCase{"пароль!", "пароль!пароль!", "********"},
        // Letter case counts: the secret is the text it is.
        MaskCase{"Код", "код Код", "код ****"}));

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

// The suite names the configuration extension the run worked on; a run on the configuration itself
// has no such property, so its report stays as it was.
TEST(JunitXml, NamesTheExtensionOnlyWhereTheRunWorksOnOne)
{
    RunReport report = OneFailedCase("x");
    const std::string strWithout = JunitXml(report, {});
    EXPECT_EQ(strWithout.find("extension"), std::string::npos) << strWithout;
    report.strExtension = "Мои \"исправления\" & <2>";
    report.strStop = "остановлена";
    const std::string strXml = JunitXml(report, {});
    const std::string strProperty = platform::Cp1251ToUtf8(
        "      <property name=\"extension\" value=\"Мои &quot;исправления&quot; &amp; &lt;2&gt;\"/>\n");
    EXPECT_NE(strXml.find("<property name=\"outcome\""), std::string::npos);
    const std::size_t nAt = strXml.find(strProperty);
    ASSERT_NE(nAt, std::string::npos) << strXml;
    EXPECT_GT(nAt, strXml.find("<property name=\"outcome\""));
    EXPECT_LT(nAt, strXml.find("<property name=\"stopped\""));
    // Taking the property out again gives the report without it, byte for byte.
    std::string strRest = strXml;
    strRest.erase(nAt, strProperty.size());
    report.strExtension.clear();
    EXPECT_EQ(strRest, JunitXml(report, {}));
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
