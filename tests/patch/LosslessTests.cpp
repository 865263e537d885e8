#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Codepage.h"
#include "tests/patch/PatchFixture.h"
#include "tests/support/Golden.h"

using patchtest::kUtf8Mark;
using testsupport::GoldenForm;
using testsupport::Utf8;

namespace {

const std::string kModuleName = "Обработка.Тест.МодульОбъекта.txt";
const std::string kCode = "\tВставка(\"®\");";  // written as it is: the byte 0xAE is the character "®" here

// UTF-8 lines of a module with characters that code page 1251 lacks and with "®" in two lines.
const std::vector<std::string> kLines = {
    u8"Процедура Мир()",
    u8"    // Қазақ тілі: ғ ү ө, ® ☃",
    u8"    Сообщить(\"ქართული 😀\");",
    u8"    Знак = \"®\";",
    u8"КонецПроцедуры",
};

std::string Join(const std::vector<std::string>& aLines, const std::string& strEnd)
{
    std::string strText;
    for (const std::string& strLine : aLines)
        strText += strLine + strEnd;
    return strText;
}

std::string Utf16(const std::string& strUtf8, bool bLittle)
{
    std::string strBytes;
    for (char16_t u : platform::Utf8ToUtf16(strUtf8)) {
        const char chLow = static_cast<char>(u & 0xFF);
        const char chHigh = static_cast<char>(u >> 8);
        strBytes += bLittle ? chLow : chHigh;
        strBytes += bLittle ? chHigh : chLow;
    }
    return strBytes;
}

struct FormCase {
    const char* szName;
    std::string strLineEnd;                            // line end of the module as found
    std::function<std::string(const std::string&)> in;   // UTF-8 text → the file as found
    GoldenForm form;                                     // the form of the file as rewritten
};

// The module as rewritten, with the block after line 4: the golden file data/patched-<case>.txt,
// its marker line {{MARKER}}.
std::string PatchedGolden(const FormCase& c)
{
    return std::string("patch/data/patched-") + c.szName + ".txt";
}

void PrintTo(const FormCase& c, std::ostream* pOut)
{
    *pOut << c.szName;
}

const FormCase kForms[] = {
    {"Utf8WithMark", "\r\n", [](const std::string& s) { return kUtf8Mark + s; }, GoldenForm::Bytes},
    {"Utf8WithoutMarkLf", "\n", [](const std::string& s) { return s; }, GoldenForm::Bytes},
    {"Cp1251", "\r\n", [](const std::string& s) { return platform::Utf8ToCp1251(s); }, GoldenForm::Bytes},
    {"Utf16LeWithMark", "\r\n", [](const std::string& s) { return "\xFF\xFE" + Utf16(s, true); }, GoldenForm::Utf16Le},
    {"Utf16BeWithMarkLf", "\n", [](const std::string& s) { return "\xFE\xFF" + Utf16(s, false); }, GoldenForm::Utf16Be},
    {"Utf16LeWithoutMark", "\r\n", [](const std::string& s) { return Utf16(s, true); }, GoldenForm::Utf16Le},
};

class Lossless : public patchtest::PatchTest, public ::testing::WithParamInterface<FormCase> {};

// Anchors on lines 4 and 5, behind two lines holding "®": the block goes exactly between them,
// every other byte stays, a second application finds the block, and the rollback brings back the
// bytes of the file as it was.
TEST_P(Lossless, PatchedInPlaceOtherBytesKept)
{
    const FormCase& c = GetParam();
    const std::string strOriginal = c.in(Join(kLines, c.strLineEnd));
    WriteModule(kModuleName, strOriginal);
    SetTask(kModuleName, "Знак", "КонецПроцедуры", kCode);

    Apply();
    ASSERT_EQ(Utf8(m_task.m_strStatus), Utf8("успех")) << Utf8(m_task.m_strLog);
    const std::string strActual = ReadModule(kModuleName);
    EXPECT_TRUE(testsupport::SameBytes(strActual, Expected(strActual, [&](const std::string& strMarker) {
        return testsupport::GoldenBytes(PatchedGolden(c), {{"MARKER", strMarker}}, c.form);
    }, kCode), c.form)) << PatchedGolden(c);
    EXPECT_EQ(ReadModule(kModuleName + "0"), strOriginal);

    m_task.m_strLog.clear();
    Apply();
    EXPECT_TRUE(m_task.m_bHashFound) << Utf8(m_task.m_strLog);
    EXPECT_EQ(ReadModule(kModuleName), strActual);

    m_task.RollbackModuleFile();
    EXPECT_EQ(ReadModule(kModuleName), strOriginal);
    EXPECT_FALSE(InDump(kModuleName + "0"));
}

// The "®" of line 4 is no line break: an anchor whose line break stands there finds nothing.
TEST_P(Lossless, ModuleMarkMatchesNoLineBreak)
{
    const FormCase& c = GetParam();
    const std::string strOriginal = c.in(Join(kLines, c.strLineEnd));
    WriteModule(kModuleName, strOriginal);
    SetTask(kModuleName, "Знак = \"\r\n\";", "", kCode);
    Apply();
    EXPECT_EQ(Utf8(m_task.m_strLog).find(Utf8("Ошибка: не найдена строка 1\n")), 0u) << Utf8(m_task.m_strLog);
    EXPECT_EQ(ReadModule(kModuleName), strOriginal);
}

// A character that code page 1251 lacks matches nothing and is not skipped either.
TEST_P(Lossless, ForeignCharacterIsNotSkipped)
{
    const FormCase& c = GetParam();
    const std::string strOriginal = c.in(Join(kLines, c.strLineEnd));
    WriteModule(kModuleName, strOriginal);
    SetTask(kModuleName, "Сообщить(\"\");", "", kCode);
    Apply();
    EXPECT_EQ(Utf8(m_task.m_strLog).find(Utf8("Ошибка: не найдена строка 1\n")), 0u) << Utf8(m_task.m_strLog);
    EXPECT_EQ(ReadModule(kModuleName), strOriginal);
}

INSTANTIATE_TEST_SUITE_P(ApplyInsertTask, Lossless, ::testing::ValuesIn(kForms),
                         patchtest::CaseName());

using LosslessBytes = patchtest::PatchTest;

// Malformed UTF-8 and a lone CR inside a line of a Designer module survive untouched.
TEST_F(LosslessBytes, MalformedBytesAndLoneCrSurvive)
{
    const std::string strLine1 = u8"А = \"" + std::string("\xFF\xC0\x80") + "\";";
    const std::string strLine2 = "Б\rВ";
    const std::string strOriginal = kUtf8Mark + strLine1 + "\r\n" + strLine2 + "\r\n" + u8"Конец";
    WriteModule(kModuleName, strOriginal);
    SetTask(kModuleName, "", "Конец", "Код();");
    Apply();
    const std::string strActual = ReadModule(kModuleName);
    EXPECT_EQ(strActual, Expected(strActual, [&](const std::string& strMarker) {
        return kUtf8Mark + strLine1 + "\r\n" + strLine2 + "\r\n" + platform::Cp1251ToUtf8(strMarker) + "\r\n" +
               u8"Код();\r\nКонец\r\n";
    }, "Код();"));
}

}  // namespace
