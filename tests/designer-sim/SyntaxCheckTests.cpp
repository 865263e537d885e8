#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/Codepage.h"
#include "tests/support/TestSupport.h"
#include "platform/Platform.h"
#include "tools/designer-sim/SimFiles.h"
#include "tools/designer-sim/SyntaxCheck.h"

namespace {

using designersim::CPreprocessorContext;
using designersim::CSyntaxError;
using S = designersim::EPreprocessorSymbol;

// The two contexts used directly: the symbols listed are the ones that hold in #Если conditions,
// and symbols not listed, such as ВебКлиент, are false.
const CPreprocessorContext kThickClient{S::Client, S::AtClient, S::ThickClientOrdinaryApplication};
const CPreprocessorContext kServer{S::Server, S::AtServer};

// Ends each line with CR LF, the last one too. An empty list gives an empty text without a line,
// which is the EmptyText case.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string strText;
    for (const std::string& strLine : lines)
        strText += strLine + "\r\n";
    return strText;
}

// "" when the text has no error, else "(line,column): message".
std::string Check(const std::string& strText, const CPreprocessorContext& context = kThickClient)
{
    CSyntaxError error;
    // The error is read only when one was reported.
    if (!designersim::FindSyntaxError(strText, context, error))
        return "";
    return "(" + std::to_string(error.m_nLine) + "," + std::to_string(error.m_nColumn) + "): " + error.m_strMessage;
}

// A text given line by line, so that the line number in strExpected can be counted off in the row;
// an empty strExpected stands for a valid text.
struct SyntaxCase {
    const char* pszName;
    std::vector<std::string> lines;
    std::string strExpected;
};

class SyntaxCheck : public ::testing::TestWithParam<SyntaxCase> {};

// Checks each text in the thick client context, the default of Check, so a branch under #Если
// Сервер is skipped in this table.
TEST_P(SyntaxCheck, FindsTheFirstErrorWhereThePlatformWould)
{
    const SyntaxCase& test = GetParam();
    EXPECT_EQ(testsupport::Utf8(Check(Lines(test.lines))), testsupport::Utf8(test.strExpected));
}

// Where something is missing, the position is that of the token found instead: in "А = Ф(1, 2;"
// the bracket is missed at the semicolon, column 11. At the end of the text it lies just behind
// the last line's content, comments included: "// конец" has 8 characters, hence (4,9). An open
// string or date is reported where it starts, a duplicate method at its name. One dot after digits
// belongs to the number, so in "1..5" the second dot asks for a member name and the 5 in column 8
// is the error.
const SyntaxCase kSyntaxCases[] = {
    // ---- valid texts ----
    {"EveryBlockInRussian",
     {"Перем мСчетчик;", "", "Процедура ПриЗаписи(Отказ)", "\tЕсли Отказ Тогда", "\t\tВозврат;",
      "\tИначеЕсли мСчетчик > 0 Тогда", "\t\tмСчетчик = мСчетчик - 1;", "\tИначе", "\t\tмСчетчик = 1;",
      "\tКонецЕсли;", "\tДля Индекс = 1 По 10 Цикл", "\t\tЕсли Индекс = 5 Тогда Прервать; КонецЕсли;",
      "\t\tПродолжить;", "\tКонецЦикла;", "\tДля Каждого Строка Из Товары Цикл", "\t\tСтрока.Сумма = 0;",
      "\tКонецЦикла;", "\tПока мСчетчик < 3 Цикл", "\t\tмСчетчик = мСчетчик + 1", "\tКонецЦикла;", "\tПопытка",
      "\t\tЗаписать();", "\tИсключение", "\t\tВызватьИсключение;", "\tКонецПопытки;", "КонецПроцедуры", "",
      "Функция Сумма(Знач А, Б = 0, В = -1, Г = \"\", Д = '20240101', Е = Неопределено) Экспорт",
      "\tВозврат ?(А > Б, А * 2 + Б / 3 - В % 4, -А);", "КонецФункции", "", "мСчетчик = 0;"},
     ""},
    {"EveryBlockInEnglish",
     {"Var mCount;", "Procedure OnWrite(Cancel) Export", "\tIf Cancel Then", "\t\tReturn;", "\tElsIf mCount > 0 Then",
      "\t\tmCount = mCount - 1;", "\tElse", "\t\tmCount = 1;", "\tEndIf;", "\tFor Index = 1 To 10 Do",
      "\t\tBreak;", "\tEndDo;", "\tFor Each Row In Rows Do", "\t\tContinue;", "\tEndDo;", "\tWhile Not Cancel And mCount < 3 Or False Do",
      "\t\tmCount = mCount + 1;", "\tEndDo;", "\tTry", "\t\tWrite();", "\tExcept", "\t\tRaise \"failed\";",
      "\tEndTry;", "EndProcedure", "Function Total() Export", "\tReturn New Structure(\"A, B\", 1, 2);",
      "EndFunction"},
     ""},
    {"KeywordsInAnyLetterCase",
     {"ПРОЦЕДУРА Пример()", "\tесли А тогда", "\t\tб = 1;", "\tкОНЕЦеСЛИ;", "\tif а then", "\tENDIF;", "конецпроцедуры"},
     ""},
    {"MultiLineStringWithCommentLinesBetween",
     {"Процедура Запрос()", "\tТекст = \"ВЫБРАТЬ", "\t|\tПоле КАК \"\"Поле\"\"", "\t// комментарий между строками", "",
      "\t|ИЗ", "\t|\tТаблица\";", "КонецПроцедуры"},
     ""},
    {"KeywordsInsideStringsAndCommentsDoNotCount",
     {"Процедура Пример()", "\tА = \"КонецПроцедуры\"; // КонецПроцедуры", "\tБ = \"http://example\" + \"Если\";",
      "КонецПроцедуры"},
     ""},
    {"AdjacentStringLiteralsAreOneText", {"А = \"первая \"", "\"вторая\";"}, ""},
    {"OnlyTheBranchThatHoldsIsCompiled",
     {"#Если Сервер Тогда", "Процедура Обработать(Параметр)", "#Иначе", "Процедура Обработать()", "#КонецЕсли",
      "\tА = 1;", "КонецПроцедуры"},
     ""},
    {"ConditionsWithAndOrNotAndBrackets",
     {"#Если (Сервер Или ТолстыйКлиентОбычноеПриложение) И Не ВебКлиент Тогда", "А = 1;", "#ИначеЕсли Клиент Тогда",
      "Б = 1", "#КонецЕсли"},
     ""},
    {"NestedRegionsAndEnglishDirectives",
     {"#Область Внешняя", "#Region Inner", "// пусто", "#EndRegion", "#КонецОбласти // Внешняя"}, ""},
    {"DirectivesAsyncAwaitLabelsAndHandlers",
     {"&НаКлиенте", "Асинх Процедура Открыть(Команда)", "\tРезультат = Ждать ВопросАсинх(\"?\", РежимДиалогаВопрос.ДаНет);",
      "\tЖдать Пауза();", "\t~Повтор: Результат = Результат + 1;", "\tПерейти ~Повтор;",
      "\tДобавитьОбработчик Объект.Событие, Обработчик;", "\tА = Новый(\"Массив\");", "\tБ = Ф(, 2, );",
      "\tВ = Объект.Свойство[0].Метод().Поле;", "КонецПроцедуры", "&НаСервере", "&Перед(\"ПриЗаписи\")",
      "Процедура Расш_ПриЗаписи()", "КонецПроцедуры"},
     ""},
    {"ExecuteStatementTakesAnExpressionWithOrWithoutBrackets",
     {"Процедура П(ИмяМетода, Текст)", "\tВыполнить ИмяМетода + \"(\" + Текст + \")\";", "\tВыполнить(Текст);",
      "\tВыполнить \"А = 1\";", "\tвыполнить ?(Текст = \"\", \"\", Текст)", "КонецПроцедуры", "ВЫПОЛНИТЬ Текст"},
     ""},
    {"ExecuteStatementInEnglishAndInsideBlocks",
     {"Procedure P(Text)", "\tIf Text <> \"\" Then Execute Text EndIf;", "\tFor Each Row In Rows Do EXECUTE Row.Text; EndDo;",
      "\tTry execute(Text) Except Raise; EndTry;", "EndProcedure"},
     ""},
    {"ExecuteFollowedByAnAssignmentAMemberOrAnIndexStaysAName",
     {"Выполнить = 1;", "Выполнить.Поле = 2;", "Выполнить[0] = 3;", "Запрос.Выполнить().Выбрать();",
      "Результат = Вычислить(\"1 + 1\") + Eval(\"2\");"},
     ""},
    {"NumbersEndingWithADot",
     {"Функция Ф(Знач Размер, Точность = 1.)", "\tЕсли Размер < 1. Тогда", "\t\tВозврат 0.;",
      "\tИначеЕсли Размер > 100.И Точность <> 0 Тогда", "\t\tВозврат ?(Размер > 1., Размер / 1024., 1.);",
      "\tКонецЕсли;", "\tДля Н = 1. По 10. Цикл КонецЦикла;", "\tВозврат Размер * 100.", "КонецФункции"},
     ""},
    {"FractionsIndexesAndMembersAsBefore", {"А = 1.5 + Массив[1].Имя + Б.В - 0.25 * С[2] . Д;"}, ""},
    {"EmptyText", {}, ""},
    {"SemicolonsAfterBlockEnds", {"Процедура А()", "КонецПроцедуры;", ";"}, ""},

    // ---- block ends that are missing ----
    {"ProcedureOpenAtTheEndOfTheText",
     {"Процедура ПриЗаписи(Отказ)", "\tОтказ = Ложь;", "", "// конец"},
     "(4,9): Ожидается ключевое слово 'КонецПроцедуры' ('EndProcedure')"},
    {"ProcedureOpenWhenTheNextOneBegins",
     {"Процедура Первая()", "\tА = 1;", "", "Процедура Вторая()", "КонецПроцедуры"},
     "(4,1): Ожидается ключевое слово 'КонецПроцедуры' ('EndProcedure')"},
    {"IfOpenAtTheEndOfTheProcedure",
     {"Процедура ПриЗаписи(Отказ)", "\tЕсли Отказ Тогда", "\t\tВозврат;", "КонецПроцедуры"},
     "(4,1): Ожидается ключевое слово 'КонецЕсли' ('EndIf')"},
    {"LoopOpen", {"Функция Ф()", "\tПока Истина Цикл", "\tКонецЕсли;", "КонецФункции"},
     "(3,2): Ожидается ключевое слово 'КонецЦикла' ('EndDo')"},
    {"TryWithoutExcept", {"Процедура П()", "\tПопытка", "\t\tА();", "\tКонецПопытки;", "КонецПроцедуры"},
     "(4,2): Ожидается ключевое слово 'Исключение' ('Except')"},
    {"ExceptWithoutEndTry", {"Процедура П()", "\tПопытка", "\tИсключение", "КонецПроцедуры"},
     "(4,1): Ожидается ключевое слово 'КонецПопытки' ('EndTry')"},
    {"WrongEndOfMethod", {"Процедура П()", "КонецФункции"},
     "(2,1): Ожидается ключевое слово 'КонецПроцедуры' ('EndProcedure')"},
    {"EnglishProcedureOpen", {"Procedure P()", "\tIf A Then", "\tEndIf;"},
     "(3,8): Ожидается ключевое слово 'КонецПроцедуры' ('EndProcedure')"},
    {"ElseAfterElse", {"Если А Тогда", "Иначе", "Иначе", "КонецЕсли;"},
     "(3,1): Ожидается ключевое слово 'КонецЕсли' ('EndIf')"},
    {"CommentedOutEndDoesNotClose", {"Процедура П()", "// КонецПроцедуры"},
     "(2,18): Ожидается ключевое слово 'КонецПроцедуры' ('EndProcedure')"},
    {"EndWithoutBeginning", {"А = 1;", "КонецЕсли;"},
     "(2,1): Неожиданное ключевое слово 'КонецЕсли' ('EndIf')"},

    // ---- words that are missing inside a statement ----
    {"IfWithoutThen", {"Процедура П()", "\tЕсли А = 1", "\t\tБ = 2;", "\tКонецЕсли;", "КонецПроцедуры"},
     "(3,3): Ожидается ключевое слово 'Тогда' ('Then')"},
    {"WhileWithoutDo", {"Пока А < 1", "\tА = А + 1;", "КонецЦикла;"},
     "(2,2): Ожидается ключевое слово 'Цикл' ('Do')"},
    {"ForWithoutTo", {"Для Н = 1 10 Цикл", "КонецЦикла;"}, "(1,11): Ожидается ключевое слово 'По' ('To')"},
    {"ForEachWithoutIn", {"Для Каждого Стр Товары Цикл", "КонецЦикла;"}, "(1,17): Ожидается ключевое слово 'Из' ('In')"},
    {"MissingSemicolonBetweenStatements", {"Процедура П()", "\tА = 1", "\tБ = 2;", "КонецПроцедуры"},
     "(3,2): Ожидается символ ';'"},
    {"MissingSemicolonAfterBlock", {"Если А Тогда", "КонецЕсли", "Б = 1;"}, "(3,1): Ожидается символ ';'"},
    {"UnclosedBracket", {"А = Ф(1, 2;"}, "(1,11): Ожидается символ ')'"},
    {"OperatorWithoutOperand", {"А = 1 + ;"}, "(1,9): Ожидается выражение"},
    {"NotAStatement", {"Процедура П()", "\t5;", "КонецПроцедуры"}, "(2,2): Ожидается оператор"},
    {"ExecuteWithoutAnExpression", {"Процедура П()", "\tВыполнить;", "КонецПроцедуры"}, "(2,11): Ожидается выражение"},
    {"ExecuteOfTwoExpressions", {"Выполнить Текст Алгоритма;"}, "(1,17): Ожидается символ ';'"},
    {"ExecuteTakesOneExpressionInBrackets", {"Выполнить(Текст, 1);"}, "(1,16): Ожидается символ ')'"},
    {"ExecuteWithAnUnclosedBracket", {"Execute(Text + \"1\";"}, "(1,19): Ожидается символ ')'"},
    {"ExecuteBeforeABlockLeftOpen", {"Если А Тогда", "\tВыполнить Текст", "КонецЦикла;"},
     "(3,1): Ожидается ключевое слово 'КонецЕсли' ('EndIf')"},
    {"ANumberHasNoMembers", {"А = 1.Имя;"}, "(1,7): Ожидается символ ';'"},
    {"OnlyOneDotBelongsToANumber", {"А = 1..5;"}, "(1,8): Ожидается идентификатор"},
    {"NumberWithADotBeforeAMissingThen", {"Если А < 1.", "\tБ = 2.;", "КонецЕсли;"},
     "(2,2): Ожидается ключевое слово 'Тогда' ('Then')"},

    // ---- literals and characters ----
    {"UnterminatedString", {"Процедура П()", "\tА = \"текст;", "\tБ = 1;", "КонецПроцедуры"},
     "(2,6): Незавершенная строковая константа"},
    {"StringAtTheEndOfTheText", {"А = \"ВЫБРАТЬ", "|Поле"}, "(1,5): Незавершенная строковая константа"},
    {"UnterminatedDate", {"А = '2024;"}, "(1,5): Незавершенная константа типа Дата"},
    {"UnknownCharacter", {"А = 1 $ 2;"}, "(1,7): Неизвестный символ: '$'"},

    // ---- the module's parts ----
    {"DuplicateMethod", {"Процедура Обновить()", "КонецПроцедуры", "Функция обновить()", "КонецФункции"},
     "(3,9): Процедура или функция с указанным именем уже определена (обновить)"},
    {"BreakOutsideLoop", {"Процедура П()", "\tПрервать;", "КонецПроцедуры"},
     "(2,2): Оператор Прервать (Break) может употребляться только внутри цикла"},
    {"ReturnOutsideMethod", {"Возврат 1;"},
     "(1,1): Оператор Возврат (Return) не может употребляться вне процедуры или функции"},
    {"VariablesAfterProcedures", {"Процедура П()", "КонецПроцедуры", "Перем А;"},
     "(3,1): Объявления переменных должны предшествовать процедурам, функциям и операторам"},
    {"ProceduresAfterStatements", {"А = 1;", "Процедура П()", "КонецПроцедуры"},
     "(2,1): Процедуры и функции должны предшествовать операторам основной программы"},

    // ---- the preprocessor ----
    {"IfDirectiveOpen", {"#Если Сервер Тогда", "А = 1;"},
     "(2,7): Ожидается инструкция препроцессора '#КонецЕсли' ('#EndIf')"},
    {"RegionOpen", {"#Область Основная", "А = 1;"},
     "(2,7): Ожидается инструкция препроцессора '#КонецОбласти' ('#EndRegion')"},
    {"RegionClosedByEndIf", {"#Если Клиент Тогда", "#Область Основная", "#КонецЕсли", "#КонецОбласти"},
     "(3,1): Ожидается инструкция препроцессора '#КонецОбласти' ('#EndRegion')"},
    {"EndRegionWithoutRegion", {"А = 1;", "  #КонецОбласти"},
     "(2,3): Неожиданная инструкция препроцессора '#КонецОбласти' ('#EndRegion')"},
    {"DirectiveIfWithoutThen", {"#Если Сервер", "#КонецЕсли"},
     "(1,13): Ожидается ключевое слово 'Тогда' ('Then')"},
    {"UnknownPreprocessorSymbol", {"#Если Сервак Тогда", "#КонецЕсли"},
     "(1,7): Неизвестный символ препроцессора: Сервак"},
    {"UnknownDirective", {"#Использовать Библиотека"}, "(1,1): Неизвестная инструкция препроцессора: #Использовать"},
    {"RegionWithoutName", {"#Область", "#КонецОбласти"}, "(1,9): Ожидается имя области"},
};

// The row names become test names, so a failing text can be run alone by its name.
INSTANTIATE_TEST_SUITE_P(Texts, SyntaxCheck, ::testing::ValuesIn(kSyntaxCases),
                         [](const ::testing::TestParamInfo<SyntaxCase>& caseInfo) { return caseInfo.param.pszName; });

// Module texts of our own in tests/designer-sim/data/corpus, files as the Designer dumps them (UTF-8
// with byte-order mark, CR LF): valid ones that use the forms real configurations use, and their
// broken twins (a block end removed, a bracket left open), which must still be flagged.
struct CorpusCase {
    // The name in the corpus folder; the module name and the test name are derived from it.
    const char* pszFile;
    int nLine;  // of the error, the same in every context that has it; 0: the module is valid
    // Like pszMessage, not looked at when nLine is 0.
    int nColumn;
    const char* pszMessage;
};

// Shared by several rows. The text must equal the checker's message to the letter, as whole lines
// are compared.
const char kEndIfExpected[] = "Ожидается ключевое слово 'КонецЕсли' ('EndIf')";
const char kBracketExpected[] = "Ожидается символ ')'";

// A row holds one position, so a broken file may contain just one error, and it has to be the same
// in each context that compiles the faulty place. Editing a corpus file moves its lines, and the
// numbers here have to follow.
const CorpusCase kCorpus[] = {
    {"execute-ru.txt", 0, 0, ""},
    {"execute-en.txt", 0, 0, ""},
    {"execute-in-form.txt", 0, 0, ""},
    {"numbers-ru.txt", 0, 0, ""},
    {"numbers-en.txt", 0, 0, ""},
    {"execute-ru-no-endif.txt", 20, 1, kEndIfExpected},
    {"execute-ru-unclosed-bracket.txt", 28, 27, kBracketExpected},
    {"execute-en-no-endprocedure.txt", 29, 1, "Ожидается ключевое слово 'КонецПроцедуры' ('EndProcedure')"},
    {"execute-en-unclosed-bracket.txt", 14, 52, kBracketExpected},
    // The open block is in a server branch: the client contexts do not compile it.
    {"execute-in-form-no-endif.txt", 27, 1, kEndIfExpected},
    {"numbers-ru-no-enddo.txt", 35, 1, "Ожидается ключевое слово 'КонецЦикла' ('EndDo')"},
    {"numbers-ru-unclosed-bracket.txt", 15, 32, kBracketExpected},
    {"numbers-en-no-endif.txt", 10, 1, kEndIfExpected},
};

// Googletest finds this by its name and the argument's type when it prints a parameter. Without it
// the struct would be shown as raw bytes, pointer values among them, which say nothing about the
// row.
void PrintTo(const CorpusCase& test, std::ostream* pStream)
{
    *pStream << test.pszFile;
}

std::string CorpusFolder()
{
    return testsupport::BuildPath(DESIGNER_SIM_CORPUS);
}

class SyntaxCheckCorpus : public ::testing::TestWithParam<CorpusCase> {};

// Takes the file through decoding, storing in a configuration and checking in three contexts, then
// compares the complete list of output lines, so an additional error fails the test as well.
TEST_P(SyntaxCheckCorpus, ChecksTheModuleAsCheckModulesDoes)
{
    const CorpusCase& test = GetParam();
    const std::string strBytes = testsupport::ReadBytes(designersim::JoinPath(CorpusFolder(), test.pszFile));
    // ReadBytes gives this text for a file that is not there. Stopping here keeps a row with a
    // wrong file name from being checked as if the marker were a module.
    ASSERT_NE(strBytes, "<missing>") << test.pszFile;
    const std::string strFile = test.pszFile;
    // Cuts off the four characters of ".txt": execute-ru.txt is stored, and named in the error
    // line, as execute-ru.
    const std::string strModule = strFile.substr(0, strFile.size() - 4);
    designersim::CSimConfiguration config;
    // Decoding removes the byte-order mark; the configuration holds plain UTF-8.
    config.SetModule(strModule, designersim::DecodeModuleFile(strBytes));
    std::vector<std::string> actual;
    for (const std::string& strLine : designersim::CheckConfiguration(
             config, designersim::CheckContexts({"-ThickClientOrdinaryApplication", "-ThinClient", "-Server"})))
        actual.push_back(testsupport::Utf8(strLine));
    // Stays empty for a valid module. For a broken one it gets a single line although three
    // contexts are checked, because the same error found in several contexts is given once.
    std::vector<std::string> expected;
    if (test.nLine != 0) {
        designersim::CSyntaxError error;
        error.m_nLine = test.nLine;
        error.m_nColumn = test.nColumn;
        error.m_strMessage = test.pszMessage;
        // The expected line is built with the checker's own formatter, so this test covers
        // position and message; the form of the line is written out in the configuration test at
        // the end.
        expected.push_back(testsupport::Utf8(designersim::FormatSyntaxError(strModule, error)));
    }
    EXPECT_EQ(actual, expected);
}

// Test names may not contain hyphens or dots, so the name is made from the file name.
INSTANTIATE_TEST_SUITE_P(Modules, SyntaxCheckCorpus, ::testing::ValuesIn(kCorpus),
                         [](const ::testing::TestParamInfo<CorpusCase>& caseInfo) {
                             std::string strName;
                             // Copies up to the first dot and turns hyphens into underscores:
                             // numbers-ru-no-enddo.txt becomes numbers_ru_no_enddo. The loop
                             // relies on a dot being there, so each file name in the table needs
                             // an extension.
                             for (const char* psz = caseInfo.param.pszFile; *psz != '.'; ++psz)
                                 strName += *psz == '-' ? '_' : *psz;
                             return strName;
                         });

// Goes from the folder to the table, the opposite direction of the corpus test, which goes from
// the table to the files. Together they keep both in step: a new file without a row fails here,
// and a row without a file fails there.
TEST(SyntaxCheckCorpusFolder, EveryModuleTextOfTheCorpusHasItsExpectation)
{
    const std::vector<std::string> files = platform::FindFiles(designersim::JoinPath(CorpusFolder(), "*"));
    // An empty listing would let the loop pass without checking anything, for example with a wrong
    // folder.
    ASSERT_FALSE(files.empty()) << testsupport::Utf8(CorpusFolder());
    for (const std::string& strFile : files) {
        bool bListed = false;
        // FindFiles gives bare file names, so they compare directly with the table. The comparison
        // is exact, including letter case.
        for (const CorpusCase& test : kCorpus)
            bListed = bListed || strFile == test.pszFile;
        EXPECT_TRUE(bListed) << testsupport::Utf8(strFile) << " is not in the table of the corpus";
    }
}

// A block opened inside a compiled branch has to be closed by a statement of the language; the
// directive #КонецЕсли ends the branch and does not close Если.
TEST(SyntaxCheckContexts, AnErrorInAServerBranchIsFoundOnlyWhereTheBranchIsCompiled)
{
    const std::string strText = Lines({"Процедура П()", "#Если Сервер Тогда", "\tЕсли А Тогда", "#КонецЕсли",
                                       "\tБ = 1;", "КонецПроцедуры"});
    EXPECT_EQ(Check(strText, kThickClient), "");
    EXPECT_EQ(testsupport::Utf8(Check(strText, kServer)),
              testsupport::Utf8("(6,1): Ожидается ключевое слово 'КонецЕсли' ('EndIf')"));
}

TEST(SyntaxCheckContexts, DirectiveNestingIsCheckedInBranchesThatAreNotCompiled)
{
    const std::string strText = Lines({"#Если ВебКлиент Тогда", "#Область Веб", "#КонецЕсли"});
    EXPECT_EQ(testsupport::Utf8(Check(strText, kThickClient)),
              testsupport::Utf8("(3,1): Ожидается инструкция препроцессора '#КонецОбласти' ('#EndRegion')"));
}

// The number of contexts decides how often each module is checked.
TEST(SyntaxCheckContexts, FlagsNameTheContextsAndModifiersAddNone)
{
    EXPECT_EQ(designersim::CheckContexts({"-ThickClientOrdinaryApplication"}).size(), 1u);
    // Three flags and two contexts: -ExtendedModulesCheck only modifies the check.
    EXPECT_EQ(designersim::CheckContexts({"-ThinClient", "-Server", "-ExtendedModulesCheck"}).size(), 2u);
    // No default context steps in when the flags name none.
    EXPECT_TRUE(designersim::CheckContexts({"-ExtendedModulesCheck"}).empty());
}

// Covers three modules: one wrong in both contexts alike, one valid, and one whose two branches
// each have an error of their own.
TEST(SyntaxCheckConfiguration, GivesOneLinePerModuleInThePlatformsFormAndEachErrorOnce)
{
    designersim::CSimConfiguration config;
    // The texts are converted because a configuration keeps them as UTF-8. "Процедура П()" has 13
    // characters, so the missing end is reported in column 14; were bytes counted instead of
    // letters, the column would be larger.
    config.SetModule("ОбщийМодуль.ОбщегоНазначения.Модуль", platform::Cp1251ToUtf8("Процедура П()\r\n"));
    config.SetModule("Документ.Заказ.МодульОбъекта", platform::Cp1251ToUtf8("А = 1;\r\n"));
    // An error in both contexts (the same), and one in the server context only.
    config.SetModule("Справочник.Валюты.МодульМенеджера",
                     platform::Cp1251ToUtf8("#Если Сервер Тогда\r\nА = \r\n#Иначе\r\nБ = \r\n#КонецЕсли\r\n"));
    // The valid module adds no line. The common module's error is found in both contexts with the
    // same position and message and is given once.
    const std::vector<std::string> lines = designersim::CheckConfiguration(
        config, designersim::CheckContexts({"-ThickClientOrdinaryApplication", "-Server"}));
    std::vector<std::string> utf8Lines;
    for (const std::string& strLine : lines)
        utf8Lines.push_back(testsupport::Utf8(strLine));
    EXPECT_EQ(utf8Lines, (std::vector<std::string>{
                             testsupport::Utf8("{ОбщийМодуль.ОбщегоНазначения.Модуль(1,14)}: Ожидается ключевое слово "
                                               "'КонецПроцедуры' ('EndProcedure')"),
                             testsupport::Utf8("{Справочник.Валюты.МодульМенеджера(4,4)}: Ожидается выражение"),
                             testsupport::Utf8("{Справочник.Валюты.МодульМенеджера(2,4)}: Ожидается выражение"),
                         }));
}

}  // namespace
