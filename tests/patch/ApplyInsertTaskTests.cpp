#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "patch/Fingerprint.h"
#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/ModuleFileNames.h"
#include "platform/Platform.h"
#include "tests/patch/PatchFixture.h"
#include "tests/support/Elapsed.h"
#include "tests/support/FailingCall.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/NativePath.h"
#endif

using patchtest::DesignerModule;
using patchtest::kUtf8Mark;
using testsupport::Utf8;

namespace {

const std::string kModuleName = "Документ.Заказ.МодульОбъекта.txt";
const std::string kLoadCopyName = "ДОКУМЕНТ.ЗАКАЗ.МОДУЛЬОБЪЕКТА.LOAD";
const std::string kCode = "\tВставка();\r\n\tЕщё();";

const std::string kModule =
    "Процедура ПриЗаписи(Отказ)\r\n"  // 1
    "    Сообщить(\"1\");\r\n"        // 2
    "КонецПроцедуры\r\n"              // 3
    "\r\n"                            // 4
    "Процедура Тест()\r\n"            // 5
    "КонецПроцедуры\r\n";             // 6

std::string ReplaceAll(std::string strText, const std::string& strWhat, const std::string& strWith)
{
    for (std::size_t nAt = strText.find(strWhat); nAt != std::string::npos;
         nAt = strText.find(strWhat, nAt + strWith.size()))
        strText.replace(nAt, strWhat.size(), strWith);
    return strText;
}

// ---- placement ----------------------------------------------------------------------------------

struct PlacementCase {
    const char* szName;
    std::string strModule;    // 1251; written as the Designer writes it
    std::string strSearch1;
    std::string strSearch2;
    std::string strExpected;  // the new module with "<block>" for the block; empty: not changed
    std::string strMessage;   // the error message; empty for none
};

void PrintTo(const PlacementCase& c, std::ostream* pOut)
{
    *pOut << c.szName;
}

const PlacementCase kPlacementCases[] = {
    {"AnchorOneOnly", kModule, "Процедура ПриЗаписи(Отказ)", "",
     "Процедура ПриЗаписи(Отказ)\r\n<block>    Сообщить(\"1\");\r\nКонецПроцедуры\r\n\r\nПроцедура Тест()\r\nКонецПроцедуры\r\n", ""},
    {"AnchorTwoOnly", kModule, "", "КонецПроцедуры",
     "Процедура ПриЗаписи(Отказ)\r\n    Сообщить(\"1\");\r\n<block>КонецПроцедуры\r\n\r\nПроцедура Тест()\r\nКонецПроцедуры\r\n", ""},
    {"BothReplaceLinesBetween", kModule, "ПриЗаписи", "КонецПроцедуры",
     "Процедура ПриЗаписи(Отказ)\r\n<block>КонецПроцедуры\r\n\r\nПроцедура Тест()\r\nКонецПроцедуры\r\n", ""},
    {"NeitherReplacesWholeModule", kModule, "", "", "<block>", ""},
    {"BlankAnchorsAreNotGiven", kModule, " \t\r\n ", "\r\n", "<block>", ""},
    {"ConsecutiveLinesDropNothing", kModule, "Сообщить(\"1\");", "КонецПроцедуры",
     "Процедура ПриЗаписи(Отказ)\r\n    Сообщить(\"1\");\r\n<block>КонецПроцедуры\r\n\r\nПроцедура Тест()\r\nКонецПроцедуры\r\n", ""},
    {"SameLine", kModule, "Процедура Тест", "Тест()", "",
     "Ошибка: нельзя вставить после строки 5 и перед строкой 5"},
    {"AnchorTwoBeforeAnchorOne", kModule, "Процедура Тест()", "КонецПроцедуры", "",
     "Ошибка: нельзя вставить после строки 5 и перед строкой 3"},
    {"TwoLineAnchorEndsOnItsLastLine", kModule, "КонецПроцедуры\r\n\r\nПроцедура", "",
     "Процедура ПриЗаписи(Отказ)\r\n    Сообщить(\"1\");\r\nКонецПроцедуры\r\n\r\nПроцедура Тест()\r\n<block>КонецПроцедуры\r\n", ""},
    {"TwoLineAnchorFromLineSeven", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\nСемь\r\nВосемь\r\n9\r\n", "Семь\r\nВосемь", "",
     "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\nСемь\r\nВосемь\r\n<block>9\r\n", ""},
    {"LineBreakMustMeetLineBoundary", kModule, "КонецПроцедуры\r\nПроцедура", "", "", "Ошибка: не найдена строка 1"},
    {"AnchorMayStartAndEndInsideLines", kModule, "(отказ)\r\n  сооб", "",
     "Процедура ПриЗаписи(Отказ)\r\n    Сообщить(\"1\");\r\n<block>КонецПроцедуры\r\n\r\nПроцедура Тест()\r\nКонецПроцедуры\r\n", ""},
    {"CaseAndSpacesDoNotMatter", "Процедура Пример()\r\nКонецПроцедуры\r\n", "  ПРОЦЕДУРА  Пример() ", "",
     "Процедура Пример()\r\n<block>КонецПроцедуры\r\n", ""},
    {"TabsAndLineEndBlanksDoNotMatter", "\tЕсли А = 1 Тогда  \r\nКонецЕсли;\r\n", "если\tа=1 тогда", "конецесли",
     "\tЕсли А = 1 Тогда  \r\n<block>КонецЕсли;\r\n", ""},
    {"AnchorOneOnLastLineAppends", kModule, "Тест()\r\nКонецПроцедуры", "",
     "Процедура ПриЗаписи(Отказ)\r\n    Сообщить(\"1\");\r\nКонецПроцедуры\r\n\r\nПроцедура Тест()\r\nКонецПроцедуры\r\n<block>", ""},
    {"AnchorTwoOnFirstLinePrepends", kModule, "", "ПриЗаписи", "<block>" + kModule, ""},
    {"LfOnlyModuleGetsCrLf", "А\nБ\nВ\n", "Б", "", "А\r\nБ\r\n<block>В\r\n", ""},
    {"LastLineWithoutEndGetsOne", "А\r\nБ", "А", "", "А\r\n<block>Б\r\n", ""},
    {"EmptyModuleBothAnchors", "", "А", "Б", "", "Ошибка: не найдена строка 1"},
    {"EmptyModuleNoAnchors", "", "", "", "<block>", ""},
    {"AnchorOneMissing", kModule, "Процедура Нет()", "КонецПроцедуры", "", "Ошибка: не найдена строка 1"},
    {"AnchorTwoMissing", kModule, "ПриЗаписи", "КонецФункции", "", "Ошибка: не найдена строка 2"},
    // Backslashes are text like any other: an anchor of them only matches them only.
    {"AnchorOfBackslashesOnly", "А\r\n\\\\\r\nБ\r\n", "\\\\", "", "А\r\n\\\\\r\n<block>Б\r\n", ""},
    {"AnchorOfBackslashesOnlyNotThere", "А\r\n\\\r\nБ\r\n", "\\\\", "", "", "Ошибка: не найдена строка 1"},
};

class Placement : public patchtest::PatchTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(Placement, OnRealFile)
{
    const PlacementCase& c = GetParam();
    const std::string strOriginal = DesignerModule(c.strModule);
    WriteModule(kModuleName, strOriginal);
    SetTask(kModuleName, c.strSearch1, c.strSearch2, kCode);

    Apply();

    const std::string strSummary = "Завершено (" + m_task.m_strElapsed + "), статус: " + m_task.m_strStatus + "\n";
    EXPECT_EQ(Utf8(m_task.m_strHash), Utf8(ModuleFingerprint(kCode)));
    EXPECT_FALSE(m_task.m_bHashFound);
    EXPECT_FALSE(InDump(kModuleName + "1"));
    EXPECT_TRUE(m_ui.m_aBoxes.empty()) << "hidden: no message boxes";
    if (c.strExpected.empty()) {
        EXPECT_EQ(Utf8(m_task.m_strStatus), Utf8("ошибка"));
        EXPECT_EQ(Utf8(m_task.m_strLog), Utf8(c.strMessage + "\n" + strSummary));
        EXPECT_EQ(ReadModule(kModuleName), strOriginal) << "unchanged";
        EXPECT_FALSE(InDump(kModuleName + "0"));
        EXPECT_FALSE(InDump(kLoadCopyName));
        return;
    }
    const std::string strActual = ReadModule(kModuleName);
    const std::string strExpected = Expected(strActual, [&](const std::string& strMarker) {
        return DesignerModule(ReplaceAll(c.strExpected, "<block>", strMarker + "\r\n" + kCode + "\r\n"));
    }, kCode);
    EXPECT_EQ(Utf8(m_task.m_strStatus), Utf8("успех"));
    EXPECT_EQ(Utf8(m_task.m_strLog), Utf8(strSummary));
    EXPECT_EQ(strActual, strExpected);
    EXPECT_EQ(ReadModule(kModuleName + "0"), strOriginal) << "backup copy";
    EXPECT_EQ(ReadModule(kLoadCopyName), strActual) << "load copy";
}

INSTANTIATE_TEST_SUITE_P(ApplyInsertTask, Placement, ::testing::ValuesIn(kPlacementCases),
                         patchtest::CaseName());

// ---- the marker line ----------------------------------------------------------------------------

using ApplyInsertTask = patchtest::PatchTest;

TEST_F(ApplyInsertTask, MarkerLineRepeatsIndentAndCarriesDate)
{
    const std::string strCode = "\r\n    Код();";  // the indentation of this block is CR LF and four spaces
    WriteModule(kModuleName, DesignerModule("А\r\n"));
    SetTask(kModuleName, "А", "", strCode);
    Apply();
    const std::string strActual = ReadModule(kModuleName);
    const std::string strDate = platform::FormatLocalTime(m_tBefore, "%B %d, %Y");
    EXPECT_EQ(strActual, Expected(strActual, [&](const std::string& strMarker) {
        return DesignerModule("А\r\n" + strMarker + "\r\n" + strCode + "\r\n");
    }, strCode));
    // "%B %d, %Y" in the C locale: an English month, a two-digit day, four digits of the year.
    ASSERT_GE(strDate.size(), 12u);
    EXPECT_NE(std::string("January February March April May June July August September October November December")
                  .find(strDate.substr(0, strDate.find(' '))),
              std::string::npos) << strDate;
    EXPECT_EQ(strDate[strDate.size() - 6], ',');
}

TEST_F(ApplyInsertTask, AppliedTwiceChangesFileOnce)
{
    const std::string strOriginal = DesignerModule(kModule);
    WriteModule(kModuleName, strOriginal);
    SetTask(kModuleName, "ПриЗаписи", "КонецПроцедуры", kCode);
    Apply();
    ASSERT_EQ(Utf8(m_task.m_strStatus), Utf8("успех"));
    const std::string strOnce = ReadModule(kModuleName);
    ASSERT_NE(strOnce, strOriginal);

    m_task.m_strLog.clear();
    Apply();
    EXPECT_EQ(Utf8(m_task.m_strStatus), Utf8("успех"));
    EXPECT_TRUE(m_task.m_bHashFound);
    EXPECT_EQ(Utf8(m_task.m_strLog), Utf8("Замена не требуется, найден хэш " + ModuleFingerprint(kCode) + "\n" +
                                          "Завершено (" + m_task.m_strElapsed + "), статус: успех\n"));
    EXPECT_EQ(ReadModule(kModuleName), strOnce);
    EXPECT_EQ(ReadModule(kModuleName + "0"), strOriginal) << "the backup copy is still the first one";
    EXPECT_EQ(ReadModule(kLoadCopyName), strOnce);
}

// The fingerprint counts letters, brackets and the length only: where it stands without this very
// block after it (a line that is no marker line, a marker of another block of the same count), the
// task is applied, and the log says so first.
struct FingerprintElsewhereCase {
    const char* szName;
    std::string strFound;  // the module's text before the anchor line; {{HASH}}: the task's fingerprint
    std::string strCode;
};

void PrintTo(const FingerprintElsewhereCase& c, std::ostream* pOut)
{
    *pOut << c.szName;
}

const FingerprintElsewhereCase kFingerprintElsewhereCases[] = {
    {"InALineThatIsNoMarker", "Б = \"{{HASH}}\";\r\n", "Возврат \"1.2\";"},
    {"MarkerOfABlockThatDiffersInDigits", "//{{HASH}}  May 01, 2024\r\nВозврат \"1.1\";\r\n", "Возврат \"1.2\";"},
    {"MarkerFollowedByTheBlockCutShort", "//{{HASH}}  May 01, 2024\r\nБ();\r\n", "Б();\r\nВ();"},
    {"MarkerFollowedByABlankLineFirst", "//{{HASH}}  May 01, 2024\r\n\r\nБ();\r\n", "Б();"},
    {"MarkerInTheMiddleOfALine", "Б(); //{{HASH}}\r\nБ();\r\n", "Б();"},
    {"FingerprintThatGoesOnInDigits", "//{{HASH}}1  May 01, 2024\r\nБ();\r\n", "Б();"},
    {"MarkerFollowedByABlockWhoseLastLineGoesOn", "//{{HASH}}  May 01, 2024\r\nБ();В();\r\n", "Б();"},
};

class FingerprintElsewhere : public patchtest::PatchTest,
                             public ::testing::WithParamInterface<FingerprintElsewhereCase> {};

TEST_P(FingerprintElsewhere, TaskIsAppliedAndTheLogSaysSoFirst)
{
    const FingerprintElsewhereCase& c = GetParam();
    const std::string strHash = ModuleFingerprint(c.strCode);
    const std::string strBefore = ReplaceAll(c.strFound, "{{HASH}}", strHash);
    WriteModule(kModuleName, DesignerModule(strBefore + "Якорь();\r\n"));
    SetTask(kModuleName, "Якорь();", "", c.strCode);
    Apply();
    EXPECT_FALSE(m_task.m_bHashFound);
    EXPECT_EQ(Utf8(m_task.m_strLog), Utf8("Найден хэш " + strHash + ", но не перед блоком задания: вставка выполняется\n"
                                          "Завершено (" + m_task.m_strElapsed + "), статус: успех\n"));
    const std::string strActual = ReadModule(kModuleName);
    EXPECT_EQ(strActual, Expected(strActual, [&](const std::string& strMarker) {
        return DesignerModule(strBefore + "Якорь();\r\n" + strMarker + "\r\n" + c.strCode + "\r\n");
    }, c.strCode));
    EXPECT_EQ(ReadModule(kLoadCopyName), strActual);

    // Now the block stands after its marker: in place.
    m_task.m_strLog.clear();
    Apply();
    EXPECT_TRUE(m_task.m_bHashFound);
    EXPECT_EQ(Utf8(m_task.m_strLog), Utf8("Замена не требуется, найден хэш " + strHash + "\n"
                                          "Завершено (" + m_task.m_strElapsed + "), статус: успех\n"));
    EXPECT_EQ(ReadModule(kModuleName), strActual);
}

INSTANTIATE_TEST_SUITE_P(Cases, FingerprintElsewhere, ::testing::ValuesIn(kFingerprintElsewhereCases),
                         patchtest::CaseName());

// In place means the marker line followed by the block in the comparison form: indentation, case,
// spaces and the marker's date do not matter, nor what comes after the block.
TEST_F(ApplyInsertTask, BlockAfterItsMarkerIsInPlaceInTheComparisonForm)
{
    const std::string strHash = ModuleFingerprint(kCode);
    const std::string aModules[] = {
        "А\r\n\t//" + strHash + "  May 01, 2024\r\n\tВставка();\r\n\tЕщё();\r\nКонецПроцедуры\r\n",
        "  //  " + strHash + "\r\nВСТАВКА ( ) ;  \r\n ещё();\r\n",
        // Two blocks of the same fingerprint: the second is this task's.
        "//" + strHash + "  May 01, 2024\r\n\tВставка(1);\r\n\tЕщё();\r\n//" + strHash +
            "  May 02, 2024\r\n\tВставка();\r\n\tЕщё();\r\n",
    };
    for (const std::string& strModule : aModules) {
        WriteModule(kModuleName, DesignerModule(strModule));
        SetTask(kModuleName, "", "", kCode);
        m_task.m_strLog.clear();
        Apply();
        EXPECT_TRUE(m_task.m_bHashFound) << Utf8(strModule);
        EXPECT_EQ(Utf8(m_task.m_strLog), Utf8("Замена не требуется, найден хэш " + strHash + "\n"
                                              "Завершено (" + m_task.m_strElapsed + "), статус: успех\n"));
        EXPECT_EQ(ReadModule(kModuleName), DesignerModule(strModule));
        EXPECT_FALSE(InDump(kModuleName + "0"));
        EXPECT_FALSE(InDump(kLoadCopyName));
    }
}

// A block that begins or ends with blank lines, or is empty, is found after its marker as written.
TEST_F(ApplyInsertTask, BlocksWithBlankLinesAreFoundAsWritten)
{
    for (const std::string& strCode : {std::string("\r\n  Б();"), std::string("Б();\r\n\r\n"), std::string()}) {
        WriteModule(kModuleName, DesignerModule("А\r\n"));
        SetTask(kModuleName, "А", "", strCode);
        Apply();
        ASSERT_FALSE(m_task.m_bHashFound);
        const std::string strPatched = ReadModule(kModuleName);
        m_task.m_strLog.clear();
        Apply();
        EXPECT_TRUE(m_task.m_bHashFound) << Utf8(strCode) << Utf8(m_task.m_strLog);
        EXPECT_EQ(ReadModule(kModuleName), strPatched);
    }
}

TEST_F(ApplyInsertTask, ChangedCodeReplacesOldBlockBetweenAnchors)
{
    WriteModule(kModuleName, DesignerModule(kModule));
    SetTask(kModuleName, "ПриЗаписи", "КонецПроцедуры", "Старый();");
    Apply();
    SetTask(kModuleName, "ПриЗаписи", "КонецПроцедуры", "Новый();");
    Apply();
    const std::string strActual = ReadModule(kModuleName);
    EXPECT_EQ(strActual, Expected(strActual, [&](const std::string& strMarker) {
        return DesignerModule("Процедура ПриЗаписи(Отказ)\r\n" + strMarker + "\r\nНовый();\r\nКонецПроцедуры\r\n\r\n"
                              "Процедура Тест()\r\nКонецПроцедуры\r\n");
    }, "Новый();"));
}

// A module name and the name of its load copy.
struct LoadCopyCase {
    std::string strModule;
    std::string strLoadCopy;
};

// The name LoadCopyName gives, and the copy an application makes under it, of the module's text.
class ApplyInsertTaskLoadCopy : public ApplyInsertTask {
protected:
    void ExpectLoadCopy(const std::string& strModule, const std::string& strLoadCopy)
    {
        EXPECT_EQ(Utf8(platform::LoadCopyName(strModule)), Utf8(strLoadCopy));
        WriteModule(strModule, DesignerModule("А\r\n"));
        SetTask(strModule, "А", "", "Б();");
        Apply();
        EXPECT_EQ(Utf8(m_task.m_strStatus), Utf8("успех")) << Utf8(strModule);
        EXPECT_EQ(ReadModule(strLoadCopy), ReadModule(strModule)) << Utf8(strLoadCopy);
    }
};

TEST_F(ApplyInsertTaskLoadCopy, LoadCopyNames)
{
    const LoadCopyCase aCases[] = {
        {"Модуль.Txt", "МОДУЛЬ.LOAD"},
        {"ёж.TXT", "ЁЖ.LOAD"},
        {"Документ.Заказ.МодульОбъекта.txt", "ДОКУМЕНТ.ЗАКАЗ.МОДУЛЬОБЪЕКТА.LOAD"},
        // A ".txt" inside the name is part of the module's name.
        {"Обработка.LoadЭкспорт.МодульОбъекта.txt", "ОБРАБОТКА.LOADЭКСПОРТ.МОДУЛЬОБЪЕКТА.LOAD"},
        // No final ".txt": never a name that ends in ".LOAD", which is the load copy of some "X.txt".
        {"модуль.bsl", "МОДУЛЬ.BSL_LOAD"},
        {"Модуль", "МОДУЛЬ_LOAD"},
        {"Модуль.load", "МОДУЛЬ.LOAD_LOAD"},
        {"Модуль.tx", "МОДУЛЬ.TX_LOAD"},
        // The shortest names on either side of the ending's length.
        {".txt", ".LOAD"},
        {"txt", "TXT_LOAD"},
    };
    for (const auto& c : aCases)
        ExpectLoadCopy(c.strModule, c.strLoadCopy);
}

// A module whose name holds ".txt" before its final one gets a load copy of its own, which job 3's
// clearing of "*.txt*" keeps for the load.
TEST_F(ApplyInsertTaskLoadCopy, ModuleWithTxtInsideItsNameGetsItsOwnLoadCopy)
{
    const LoadCopyCase aCases[] = {
        {"Обработка.TxtЭкспорт.МодульОбъекта.txt", "ОБРАБОТКА.TXTЭКСПОРТ.МОДУЛЬОБЪЕКТА.LOAD"},
        {"а.txt.txt", "А.TXT.LOAD"},
        {"а.TXT.bak", "А.TXT.BAK_LOAD"},
    };
    for (const auto& c : aCases)
        ExpectLoadCopy(c.strModule, c.strLoadCopy);
}

TEST_F(ApplyInsertTask, FileNameIsTrimmedAndRequired)
{
    WriteModule(kModuleName, DesignerModule(kModule));
    SetTask("  " + kModuleName + " \t", "ПриЗаписи", "", kCode);
    Apply();
    EXPECT_EQ(Utf8(m_task.m_strFile), Utf8(kModuleName));
    EXPECT_EQ(Utf8(m_task.m_strStatus), Utf8("успех"));

    m_task.m_strLog.clear();
    SetTask(" \r\n", "ПриЗаписи", "", kCode);
    Apply();
    EXPECT_EQ(Utf8(m_task.m_strFile), Utf8("(обязательное поле)"));
    EXPECT_EQ(Utf8(m_task.m_strLog), Utf8("Ошибка открытия файла:\n(обязательное поле)\n"
                                          "Завершено (" + m_task.m_strElapsed + "), статус: ошибка\n"));
}

TEST_F(ApplyInsertTask, ZeroByteModule)
{
    WriteModule(kModuleName, "");
    SetTask(kModuleName, "А", "Б", kCode);
    Apply();
    EXPECT_EQ(Utf8(m_task.m_strLog).find(Utf8("Ошибка: не найдена строка 1\n")), 0u) << Utf8(m_task.m_strLog);
    EXPECT_EQ(ReadModule(kModuleName), "");

    SetTask(kModuleName, "", "", kCode);
    Apply();
    const std::string strActual = ReadModule(kModuleName);
    EXPECT_EQ(strActual, Expected(strActual, [&](const std::string& strMarker) {
        return DesignerModule(strMarker + "\r\n" + kCode + "\r\n");
    }, kCode));
}

TEST_F(ApplyInsertTask, SummaryOfQuickFailedOpen)
{
    SetTask("нет.txt", "", "", kCode);
    const testsupport::CElapsedWindow window;
    Apply();
    EXPECT_EQ(Utf8(m_task.m_strStatus), Utf8("ошибка"));
    EXPECT_EQ(Utf8(m_task.m_strHash), Utf8(ModuleFingerprint(kCode)));
    EXPECT_FALSE(m_task.m_bHashFound);
    EXPECT_TRUE(window.Allows(m_task.m_strElapsed));
    EXPECT_EQ(Utf8(m_task.m_strLog), Utf8("Ошибка открытия файла:\nнет.txt\nЗавершено (" + m_task.m_strElapsed +
                                          "), статус: ошибка\n"));
    EXPECT_FALSE(InDump("нет.txt1"));
}

TEST_F(ApplyInsertTask, ShownTaskReportsInMessageBoxes)
{
    m_task.m_bHidden = false;
    WriteModule(kModuleName, DesignerModule(kModule));
    SetTask(kModuleName, "Нет такой строки", "", kCode);
    Apply();
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    EXPECT_EQ(Utf8(m_ui.m_aBoxes[0].strText), Utf8("Ошибка: не найдена строка 1"));
    EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgIconError));
    EXPECT_TRUE(m_task.m_strLog.empty()) << "no summary line when shown";

    SetTask(kModuleName, "ПриЗаписи", "", kCode);
    Apply();
    EXPECT_EQ(m_ui.m_aBoxes.size(), 1u) << "success shows nothing";
    Apply();
    ASSERT_EQ(m_ui.m_aBoxes.size(), 2u);
    EXPECT_EQ(Utf8(m_ui.m_aBoxes[1].strText), Utf8("Замена не требуется, найден хэш " + ModuleFingerprint(kCode)));
    EXPECT_EQ(m_ui.m_aBoxes[1].nFlags, static_cast<unsigned>(MsgIconInformation));
    EXPECT_TRUE(m_task.m_strLog.empty());
    EXPECT_EQ(m_ui.m_nWaitDepth, 0) << "the wait cursor ended";
    EXPECT_GE(m_ui.m_nWaitCursors, 3);
}

// The dump folder cannot be made current: a module of the same name in the current folder is not
// patched in its place.
TEST_F(ApplyInsertTask, MissingDumpFolderTouchesNothingElsewhere)
{
    testsupport::CTempDir elsewhere("elsewhere");
    testsupport::CCurrentDir current(elsewhere.Path());
    const std::string strOriginal = DesignerModule(kModule);
    testsupport::WriteBytes(elsewhere.File(kModuleName), strOriginal);
    m_task.m_strStartDir = elsewhere.Path();
    m_task.m_strDumpDir = Dump() + "\\нет";
    SetTask(kModuleName, "ПриЗаписи", "", kCode);
    m_task.ApplyInsertTask();
    EXPECT_EQ(Utf8(m_task.m_strStatus), Utf8("ошибка"));
    EXPECT_EQ(testsupport::ReadBytes(elsewhere.File(kModuleName)), strOriginal);
    EXPECT_FALSE(testsupport::Exists(elsewhere.File(kModuleName + "0")));
    EXPECT_EQ(Utf8(m_task.m_strLog).find(Utf8("Ошибка открытия файла:\n" + kModuleName + "\n")), 0u);
}

#ifndef _WIN32
// A dump folder reached through a link to a folder whose name code page 1251 cannot hold: the names
// move after the task has left the folder, and no whole path of 1251 names it, so the task fails
// before it writes anything, and the module stays as dumped.
TEST_F(ApplyInsertTask, DumpFolderWithoutAWholeNameFailsBeforeWriting)
{
    const std::string strTarget = platform::NativePath(Dump()) + "/d\xC3\xBCmp";  // "ü" in UTF-8
    ASSERT_EQ(mkdir(strTarget.c_str(), 0700), 0);
    ASSERT_EQ(symlink(strTarget.c_str(), platform::NativePath(DumpFile("link")).c_str()), 0);
    // The folder the name stands for with "?" in place of the letter 1251 lacks gets nothing.
    ASSERT_EQ(mkdir(platform::NativePath(DumpFile("d?mp")).c_str(), 0700), 0);
    testsupport::WriteBytes(DumpFile("d?mp\\" + kModuleName), DesignerModule(kModule));
    const std::string strOriginal = DesignerModule(kModule);
    testsupport::WriteBytes(DumpFile("link\\" + kModuleName), strOriginal);
    m_task.m_strDumpDir = DumpFile("link");
    SetTask(kModuleName, "ПриЗаписи", "", kCode);
    Apply();
    EXPECT_EQ(Utf8(m_task.m_strStatus), Utf8("ошибка"));
    EXPECT_EQ(Utf8(m_task.m_strLog).find(Utf8("Ошибка создания файла\n" + kModuleName + "1\n")), 0u) << Utf8(m_task.m_strLog);
    EXPECT_EQ(testsupport::ReadBytes(DumpFile("link\\" + kModuleName)), strOriginal);
    std::vector<std::string> aNames = platform::FindFiles(DumpFile("link\\*"));
    EXPECT_EQ(aNames, std::vector<std::string>{kModuleName});
    EXPECT_EQ(platform::FindFiles(DumpFile("d?mp\\*")), std::vector<std::string>{kModuleName});
}
#endif

// ---- failures of the file operations ------------------------------------------------------------

struct FailureCase {
    const char* szName;
    testsupport::FailingCall call;  // during the application
    std::string strMessage;
    enum { Unchanged, Patched } module;
    bool bOlderBackup;   // M + "0" still holds the backup copy that was there before
    bool bNewTextLeft;   // M + "1" still holds the patched text
    bool bLoadCopy;
};

void PrintTo(const FailureCase& c, std::ostream* pOut)
{
    *pOut << c.szName;
}

const FailureCase kFailureCases[] = {
    {"OpenFails", testsupport::FailingCall::On(platform::Operation::Open, kModuleName),
     "Ошибка открытия файла:\n" + kModuleName,
     FailureCase::Unchanged, true, false, false},
    {"ReadFails", testsupport::FailingCall::Nth(platform::Operation::Read, 1),
     "Ошибка открытия файла:\n" + kModuleName,
     FailureCase::Unchanged, true, false, false},
    {"CreateNewTextFails", testsupport::FailingCall::On(platform::Operation::Create, kModuleName + "1"),
     "Ошибка создания файла\n" + kModuleName + "1",
     FailureCase::Unchanged, true, false, false},
    {"CreateLoadCopyFails", testsupport::FailingCall::On(platform::Operation::Create, kLoadCopyName),
     "Ошибка создания копии файла:\n" + kLoadCopyName + "\n",
     FailureCase::Unchanged, true, false, false},
    // A new text that could not be written whole is removed and never takes the module's place.
    {"WriteNewTextFails", testsupport::FailingCall::Nth(platform::Operation::Write, 1),
     "Ошибка создания файла\n" + kModuleName + "1",
     FailureCase::Unchanged, true, false, false},
    // The load copy is written from the same bytes in memory, beside the new text.
    {"WriteLoadCopyFails", testsupport::FailingCall::Nth(platform::Operation::Write, 2),
     "Ошибка создания копии файла:\n" + kLoadCopyName + "\n",
     FailureCase::Unchanged, true, false, false},
    // The close is the last word on a full disk: a new text whose close failed is not whole.
    {"CloseNewTextFails", testsupport::FailingCall::Nth(platform::Operation::Close, 1),
     "Ошибка создания файла\n" + kModuleName + "1",
     FailureCase::Unchanged, true, false, false},
    // Both files go to disk before any name moves: a load copy not on disk, or not closed whole,
    // and a new text not on disk change nothing.
    {"LoadCopySyncFails", testsupport::FailingCall::On(platform::Operation::Sync, kLoadCopyName),
     "Ошибка создания копии файла:\n" + kLoadCopyName + "\n",
     FailureCase::Unchanged, true, false, false},
    {"LoadCopyCloseFails", testsupport::FailingCall::On(platform::Operation::Close, kLoadCopyName),
     "Ошибка создания копии файла:\n" + kLoadCopyName + "\n",
     FailureCase::Unchanged, true, false, false},
    // The new text gets the module's permissions before it holds a byte.
    {"PermissionsOfTheNewTextFail", testsupport::FailingCall::Nth(platform::Operation::Permissions, 1),
     "Ошибка создания файла\n" + kModuleName + "1",
     FailureCase::Unchanged, true, false, false},
    {"NewTextSyncFails", testsupport::FailingCall::On(platform::Operation::Sync, kModuleName + "1"),
     "Ошибка создания файла\n" + kModuleName + "1",
     FailureCase::Unchanged, true, false, false},
    // Then the names, in their order: the module to its backup copy's name, the load copy, the new
    // text. A failed step puts back what the steps before it did.
    {"RenameModuleFails", testsupport::FailingCall::On(platform::Operation::Rename, kModuleName + "0"),
     "Ошибка: нельзя переименовать файл\n" + kModuleName,
     FailureCase::Unchanged, true, false, false},
    {"RenameLoadCopyFails", testsupport::FailingCall::On(platform::Operation::Rename, kLoadCopyName),
     "Ошибка создания копии файла:\n" + kLoadCopyName + "\n",
     FailureCase::Unchanged, false, false, false},
    {"RenameNewTextFails", testsupport::FailingCall::On(platform::Operation::Rename, "\\" + kModuleName),
     "Ошибка: нельзя переименовать файл\n" + kModuleName + "1",
     FailureCase::Unchanged, false, false, false},
};

class Failure : public patchtest::PatchTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(Failure, LeavesModuleAsTableSays)
{
    const FailureCase& c = GetParam();
    const std::string strOriginal = DesignerModule(kModule);
    WriteModule(kModuleName, strOriginal);
    WriteModule(kModuleName + "0", "an older backup");
    SetTask(kModuleName, "ПриЗаписи", "КонецПроцедуры", kCode);
    auto patched = [&](const std::string& strMarker) {
        return DesignerModule("Процедура ПриЗаписи(Отказ)\r\n" + strMarker + "\r\n" + kCode +
                              "\r\nКонецПроцедуры\r\n\r\nПроцедура Тест()\r\nКонецПроцедуры\r\n");
    };

    c.call.Arm();
    Apply();
    EXPECT_TRUE(platform::faults::Fired()) << "the failure was injected";
    platform::faults::Reset();

    EXPECT_EQ(Utf8(m_task.m_strStatus), Utf8("ошибка"));
    EXPECT_EQ(Utf8(m_task.m_strLog), Utf8(c.strMessage + "\nЗавершено (" + m_task.m_strElapsed + "), статус: ошибка\n"));
    const std::string strModule = ReadModule(kModuleName);
    if (c.module == FailureCase::Unchanged) {
        EXPECT_EQ(strModule, strOriginal);
    } else {
        EXPECT_EQ(strModule, Expected(strModule, patched, kCode));
    }
    // The backup copy is replaced only by the module's own rename, which a later failure undoes.
    EXPECT_EQ(ReadModule(kModuleName + "0"), c.bOlderBackup ? "an older backup" : "<missing>");
    for (const std::string& strName : platform::FindFiles(DumpFile("*.tmp*")))
        ADD_FAILURE() << "a temporary file left: " << Utf8(strName);
    EXPECT_EQ(InDump(kModuleName + "1"), c.bNewTextLeft);
    if (c.bNewTextLeft) {
        const std::string strNewText = ReadModule(kModuleName + "1");
        EXPECT_EQ(strNewText, Expected(strNewText, patched, kCode));
    }
    EXPECT_EQ(InDump(kLoadCopyName), c.bLoadCopy);
}

INSTANTIATE_TEST_SUITE_P(ApplyInsertTask, Failure, ::testing::ValuesIn(kFailureCases),
                         patchtest::CaseName());

// A module its owner may not write (POSIX: no owner's write bit; Windows: the read-only attribute)
// is not patched: the task fails before anything is staged, with the message for a file that
// cannot be written, and the module, an older backup and load copy stay as they were.
TEST_F(ApplyInsertTask, AWriteProtectedModuleIsNotPatched)
{
    namespace fs = std::filesystem;
    const std::string strOriginal = DesignerModule(kModule);
    WriteModule(kModuleName, strOriginal);
    WriteModule(kModuleName + "0", "an older backup");
    WriteModule(kLoadCopyName, "an older load copy");
    const fs::path module = fs::u8path(Utf8(platform::SystemPathForm(DumpFile(kModuleName))));
    fs::permissions(module, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    SetTask(kModuleName, "ПриЗаписи", "КонецПроцедуры", kCode);
    Apply();
    const bool bWritable = (fs::status(module).permissions() & fs::perms::owner_write) != fs::perms::none;
    fs::permissions(module, fs::perms::owner_write, fs::perm_options::add);

    EXPECT_FALSE(bWritable) << "the module stayed write-protected through the task";
    EXPECT_EQ(Utf8(m_task.m_strStatus), Utf8("ошибка"));
    EXPECT_EQ(Utf8(m_task.m_strLog), Utf8("Ошибка создания файла\n" + kModuleName + "\nЗавершено (" +
                                          m_task.m_strElapsed + "), статус: ошибка\n"));
    EXPECT_EQ(ReadModule(kModuleName), strOriginal);
    EXPECT_EQ(ReadModule(kModuleName + "0"), "an older backup");
    EXPECT_EQ(ReadModule(kLoadCopyName), "an older load copy");
    EXPECT_FALSE(InDump(kModuleName + "1"));
    EXPECT_TRUE(platform::FindFiles(DumpFile("*.tmp*")).empty());
}

#ifndef _WIN32

// A replaced module keeps its mode exactly, whatever the umask would give a new file; its load
// copy is as private as the module. One its owner may not write is not replaced at all.
TEST_F(ApplyInsertTask, AReplacedModuleKeepsItsMode)
{
    const struct {
        mode_t nMode;
        bool bPatched;
    } aCases[] = {{0600, true}, {0640, true}, {0644, true}, {0444, false}, {0400, false}};
    const mode_t nOldMask = umask(022);
    auto modeOf = [this](const std::string& strName) {
        struct stat status {};
        return lstat(platform::NativePath(DumpFile(strName)).c_str(), &status) == 0 ? status.st_mode & 07777 : 01000000;
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.nMode);
        const std::string strOriginal = DesignerModule(kModule);
        WriteModule(kModuleName, strOriginal);
        ASSERT_EQ(chmod(platform::NativePath(DumpFile(kModuleName)).c_str(), c.nMode), 0);
        SetTask(kModuleName, "ПриЗаписи", "КонецПроцедуры", kCode);
        m_task.m_strLog.clear();
        Apply();
        EXPECT_EQ(modeOf(kModuleName), c.nMode);
        if (c.bPatched) {
            EXPECT_EQ(Utf8(m_task.m_strStatus), Utf8("успех")) << Utf8(m_task.m_strLog);
            EXPECT_NE(ReadModule(kModuleName), strOriginal);
            EXPECT_EQ(ReadModule(kModuleName + "0"), strOriginal);
            EXPECT_EQ(modeOf(kModuleName + "0"), c.nMode);
            EXPECT_EQ(ReadModule(kLoadCopyName), ReadModule(kModuleName));
            EXPECT_EQ(modeOf(kLoadCopyName), c.nMode);
        } else {
            EXPECT_EQ(Utf8(m_task.m_strStatus), Utf8("ошибка"));
            EXPECT_EQ(Utf8(m_task.m_strLog), Utf8("Ошибка создания файла\n" + kModuleName + "\nЗавершено (" +
                                                  m_task.m_strElapsed + "), статус: ошибка\n"));
            EXPECT_EQ(ReadModule(kModuleName), strOriginal);
            EXPECT_FALSE(InDump(kModuleName + "0"));
            EXPECT_FALSE(InDump(kLoadCopyName));
        }
        EXPECT_FALSE(InDump(kModuleName + "1"));
        for (const std::string& strName : {kModuleName, kModuleName + "0", kLoadCopyName}) {
            chmod(platform::NativePath(DumpFile(strName)).c_str(), 0600);
            EXPECT_TRUE(testsupport::RemoveIfThere(DumpFile(strName)));
        }
    }
    umask(nOldMask);
}

// What another user may plant in the dump folder under the names of the program's own files: the new
// text and the load copy. A link is replaced as a link and the file it leads to keeps its bytes; a
// FIFO fails its step with that step's message at once and the module stays as it was, whichever
// of the two it stands for.
struct PlantedCase {
    const char* szName;
    std::string strPlanted;  // the name planted in the dump folder
    enum { Link, HardLink, Fifo } kind;
    std::string strMessage;  // empty: the task succeeds
};

void PrintTo(const PlantedCase& c, std::ostream* pOut)
{
    *pOut << c.szName;
}

const PlantedCase kPlantedCases[] = {
    {"LinkAsNewText", kModuleName + "1", PlantedCase::Link, ""},
    {"HardLinkAsNewText", kModuleName + "1", PlantedCase::HardLink, ""},
    {"FifoAsNewText", kModuleName + "1", PlantedCase::Fifo, "Ошибка создания файла\n" + kModuleName + "1"},
    {"LinkAsLoadCopy", kLoadCopyName, PlantedCase::Link, ""},
    {"HardLinkAsLoadCopy", kLoadCopyName, PlantedCase::HardLink, ""},
    {"FifoAsLoadCopy", kLoadCopyName, PlantedCase::Fifo, "Ошибка создания копии файла:\n" + kLoadCopyName + "\n"},
};

class Planted : public patchtest::PatchTest, public ::testing::WithParamInterface<PlantedCase> {};

TEST_P(Planted, IsNeverWrittenThroughNorWaitedOn)
{
    const PlantedCase& c = GetParam();
    const std::string strOriginal = DesignerModule(kModule);
    WriteModule(kModuleName, strOriginal);
    testsupport::CTempDir outside("outside");
    const std::string strVictim = outside.File("victim.txt");
    testsupport::WriteBytes(strVictim, "the bytes of a file outside the dump folder");
    const std::string strPlanted = platform::NativePath(DumpFile(c.strPlanted));
    switch (c.kind) {
    case PlantedCase::Link: ASSERT_EQ(symlink(platform::NativePath(strVictim).c_str(), strPlanted.c_str()), 0); break;
    case PlantedCase::HardLink: ASSERT_EQ(link(platform::NativePath(strVictim).c_str(), strPlanted.c_str()), 0); break;
    case PlantedCase::Fifo: ASSERT_EQ(mkfifo(strPlanted.c_str(), 0600), 0); break;
    }
    SetTask(kModuleName, "ПриЗаписи", "КонецПроцедуры", kCode);
    alarm(20);  // a hang on the FIFO ends the test program instead of the suite's time
    Apply();
    alarm(0);

    EXPECT_EQ(testsupport::ReadBytes(strVictim), "the bytes of a file outside the dump folder");
    const std::string strModule = ReadModule(kModuleName);
    struct stat planted {};
    const bool bThere = lstat(strPlanted.c_str(), &planted) == 0;
    if (c.strMessage.empty()) {
        EXPECT_EQ(Utf8(m_task.m_strStatus), Utf8("успех")) << Utf8(m_task.m_strLog);
        EXPECT_NE(strModule, strOriginal);
        EXPECT_EQ(ReadModule(kModuleName + "0"), strOriginal);
        EXPECT_EQ(ReadModule(kLoadCopyName), strModule);
        EXPECT_FALSE(InDump(kModuleName + "1"));
        if (bThere) {
            EXPECT_TRUE(S_ISREG(planted.st_mode) && planted.st_nlink == 1) << "the load copy is not a file of its own";
        }
        return;
    }
    EXPECT_EQ(Utf8(m_task.m_strStatus), Utf8("ошибка"));
    EXPECT_EQ(Utf8(m_task.m_strLog), Utf8(c.strMessage + "\nЗавершено (" + m_task.m_strElapsed + "), статус: ошибка\n"));
    EXPECT_TRUE(bThere && S_ISFIFO(planted.st_mode));
    // The load copy is made before any name moves: whichever file cannot be made, nothing changed.
    EXPECT_EQ(strModule, strOriginal);
    EXPECT_FALSE(InDump(kModuleName + "0"));
    if (c.strPlanted != kModuleName + "1") {
        EXPECT_FALSE(InDump(kModuleName + "1"));
    }
}

INSTANTIATE_TEST_SUITE_P(ApplyInsertTask, Planted, ::testing::ValuesIn(kPlantedCases), patchtest::CaseName());

#endif

}  // namespace

// ---- the engine against the plain algorithm ---------------------------------------------------------

namespace {

// The insertion as the plain step list states it, on whole 1251 lines in memory: the expected
// new module text (without the mark), or the error message.
struct PlainResult {
    std::string strText;
    std::string strError;
};

PlainResult PlainInsertion(const std::vector<std::string>& aLines, const std::string& strSearch1,
                           const std::string& strSearch2, const std::string& strBlock)
{
    std::string strCombined;
    for (const std::string& strLine : aLines)
        strCombined += NormalizeText(strLine) + "\xAE";
    const std::string strNorm1 = NormalizeText(strSearch1);
    const std::string strNorm2 = NormalizeText(strSearch2);
    auto marks = [](const std::string& s, std::size_t n) {
        return static_cast<long>(std::count(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n), '\xAE'));
    };
    long nLine1 = 0;
    long nLine2 = 0;
    if (!strNorm1.empty()) {
        const std::size_t nAt = strCombined.find(strNorm1);
        if (nAt == std::string::npos)
            return {"", "Ошибка: не найдена строка 1"};
        nLine1 = marks(strCombined, nAt) + marks(strNorm1, strNorm1.size()) + 1;
    }
    if (!strNorm2.empty()) {
        const std::size_t nAt = strCombined.find(strNorm2);
        if (nAt == std::string::npos)
            return {"", "Ошибка: не найдена строка 2"};
        nLine2 = marks(strCombined, nAt) + 1;
    }
    if (!strNorm1.empty() && strNorm2.empty()) {
        nLine2 = nLine1;
    } else if (strNorm1.empty() && !strNorm2.empty()) {
        nLine1 = nLine2 - 1;
    } else if (!strNorm1.empty()) {
        if (nLine2 <= nLine1)
            return {"", "Ошибка: нельзя вставить после строки " + std::to_string(nLine1) + " и перед строкой " +
                            std::to_string(nLine2)};
    } else {
        nLine1 = 0;
        nLine2 = -1;
    }
    std::string strText;
    for (long i = 1; i <= nLine1; ++i)
        strText += aLines[static_cast<std::size_t>(i - 1)] + "\r\n";
    strText += strBlock;
    if (nLine2 >= 0) {
        for (long i = std::max(nLine1 + 1, nLine2); i <= static_cast<long>(aLines.size()); ++i)
            strText += aLines[static_cast<std::size_t>(i - 1)] + "\r\n";
    }
    return {strText, ""};
}

}  // namespace

TEST_F(ApplyInsertTask, AgreesWithPlainAlgorithmOnRandomModules)
{
    const char* const apszPieces[] = {"Процедура", "КонецПроцедуры", "Если", "А", "а", "=", " ", "  ", "\t",
                                      "1", ";", "(", ")", "Ё", "ё", "\xA0", "\r", "Сумма", "x"};
    std::mt19937 random(20240501);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const std::string strCode = "\tВставка();";
    for (int nCase = 0; nCase < 600; ++nCase) {
        std::vector<std::string> aLines(pick(8));
        for (std::string& strLine : aLines) {
            for (std::size_t n = pick(5); n > 0; --n)
                strLine += apszPieces[pick(std::size(apszPieces))];
            // A CR that would end the line is part of its line end, not of the line.
            while (!strLine.empty() && strLine.back() == '\r')
                strLine.pop_back();
        }
        std::string strModule;
        for (std::size_t i = 0; i < aLines.size(); ++i) {
            strModule += aLines[i];
            const bool bLast = i + 1 == aLines.size();
            if (!(bLast && !aLines[i].empty() && pick(3) == 0))
                strModule += pick(2) == 0 ? "\n" : "\r\n";
        }
        // Anchors: pieces of the module's own text across line ends, or text it lacks, or none.
        auto anchor = [&]() -> std::string {
            switch (pick(4)) {
            case 0:
                return "";
            case 1:
                return "Нет такого";
            default: {
                if (aLines.empty())
                    return "А";
                const std::size_t nFirst = pick(aLines.size());
                const std::size_t nLast = nFirst + pick(std::min<std::size_t>(3, aLines.size() - nFirst));
                std::string strText;
                for (std::size_t i = nFirst; i <= nLast; ++i)
                    strText += (i > nFirst ? "\r\n" : "") + aLines[i];
                const std::size_t nCut = strText.empty() ? 0 : pick(std::min<std::size_t>(3, strText.size()));
                return strText.substr(nCut);
            }
            }
        };
        const std::string strSearch1 = anchor();
        const std::string strSearch2 = anchor();

        const std::string strOriginal = DesignerModule(strModule);
        WriteModule(kModuleName, strOriginal);
        ASSERT_TRUE(testsupport::RemoveIfThere(DumpFile(kModuleName + "0")));
        SetTask(kModuleName, strSearch1, strSearch2, strCode);
        m_task.m_strLog.clear();
        Apply();

        const std::string strActual = ReadModule(kModuleName);
        const std::string strDate = platform::FormatLocalTime(m_tBefore, "%B %d, %Y");
        const PlainResult plain = PlainInsertion(aLines, strSearch1, strSearch2,
                                                 MarkerFor(strCode, strActual.find(strDate) == std::string::npos) +
                                                     "\r\n" + strCode + "\r\n");
        const std::string strContext = "case " + std::to_string(nCase) + ": module \"" + Utf8(strModule) +
                                       "\", anchors \"" + Utf8(strSearch1) + "\" / \"" + Utf8(strSearch2) + "\"";
        if (plain.strError.empty()) {
            ASSERT_EQ(Utf8(m_task.m_strStatus), Utf8("успех")) << strContext << "\n" << Utf8(m_task.m_strLog);
            ASSERT_EQ(strActual, DesignerModule(plain.strText)) << strContext;
        } else {
            ASSERT_EQ(Utf8(m_task.m_strLog).find(Utf8(plain.strError + "\n")), 0u) << strContext << "\n"
                                                                                  << Utf8(m_task.m_strLog);
            ASSERT_EQ(strActual, strOriginal) << strContext;
        }
    }
}
