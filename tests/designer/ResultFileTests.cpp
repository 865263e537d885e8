/*
 * Pins how the bytes of a Designer result file become a verdict and how that verdict reaches the
 * user. Reading decodes the file to code page 1251, drops blank lines and ends the others with LF;
 * judging looks for a marker or demands that no line is left; reporting logs the verdict in a
 * pipeline or shows it in a box, and notes the elapsed time. The tests write the files and call
 * these steps directly, so no Designer job runs here.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Codepage.h"
#include "platform/Platform.h"
#include "tests/designer/DesignerFixture.h"
#include "tests/support/Elapsed.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/NativePath.h"
#endif

using testsupport::Utf8;
using Kind = designer::ResultTest;

namespace {

// Ends with LF, so the lines of the result file can be appended directly below it.
const char kPrefix[] = "Задание не выполнено:\n";
const char kSuccess[] = "Задание выполнено успешно.";
// The UTF-8 byte-order mark. It is a plain array, so the tables wrap a literal in std::string
// before joining the two; adding two arrays would not compile.
const char kUtf8Mark[] = "\xEF\xBB\xBF";

class ResultFileTest : public designertest::DesignerTest {
protected:
    // Judges the bytes as the result file "Result.txt": true when they say the command worked;
    // strVerdict receives the verdict.
    bool Judge(const std::string& strBytes, Kind test, const std::string& strMarker, std::string& strVerdict)
    {
        testsupport::WriteBytes(Start("Result.txt"), strBytes);
        return m_stand.JudgeResultFile("Result.txt", test, strMarker, kSuccess, kPrefix, strVerdict);
    }
};

// Emptiness passes when nothing but blank lines is there. Marker passes when one line contains the
// marker, compared in lower case: "успешно завершен" is found inside "успешно завершено", but
// "успешно завершена" is not found when a line end divides it.
TEST_F(ResultFileTest, JudgementsOfMarkerAndEmptinessTests)
{
    const struct {
        const char* pszName;
        std::string strBytes;
        Kind test;
        // Given in lower case, as the text is lower-cased for the search. Emptiness rows leave it
        // empty.
        const char* pszMarker;
        bool bFailed;
        // The whole verdict. Lines are trimmed in both kinds of failure, but only a marker failure
        // shows them in lower case.
        std::string strVerdict;
    } aCases[] = {
        {"empty file, emptiness", "", Kind::Emptiness, "", false, kSuccess},
        {"empty file, marker", "", Kind::Marker, "ошибок не обнаружено", true, kPrefix},
        {"blank lines only", " \r\n\t\r\n\r\n   ", Kind::Emptiness, "", false, kSuccess},
        {"any line fails emptiness", "\r\nЗагрузка завершена\r\n", Kind::Emptiness, "", true,
         std::string(kPrefix) + "Загрузка завершена\n"},
        {"emptiness shows the lines as written, trimmed", "  Ошибка ЗАГРУЗКИ \r\n\r\n\tМодуль X\r\n",
         Kind::Emptiness, "", true, std::string(kPrefix) + "Ошибка ЗАГРУЗКИ\nМодуль X\n"},
        {"marker in longer text", "Проверка: Ошибок не обнаружено!\r\n", Kind::Marker, "ошибок не обнаружено",
         false, kSuccess},
        {"marker in capitals", "ОШИБОК НЕ ОБНАРУЖЕНО\r\n", Kind::Marker, "ошибок не обнаружено", false, kSuccess},
        {"shorter marker matches the longer word", "Обновление успешно завершено\r\n", Kind::Marker,
         "успешно завершен", false, kSuccess},
        {"marker split over two lines is not found", "успешно\r\nзавершена\r\n", Kind::Marker,
         "успешно завершена", true, std::string(kPrefix) + "успешно\nзавершена\n"},
        {"marker failure shows the lines lower-cased", "{Документ.Заказ.МодульОбъекта(12,5)}: Ошибка СИНТАКСИСА\r\n",
         Kind::Marker, "ошибок не обнаружено", true,
         std::string(kPrefix) + "{документ.заказ.модульобъекта(12,5)}: ошибка синтаксиса\n"},
        {"Ё is lower-cased too", "ЁЛКА\n", Kind::Marker, "ёлка", false, kSuccess},
        {"LF line ends", "a\nb\n", Kind::Emptiness, "", true, std::string(kPrefix) + "a\nb\n"},
        {"last line without line end", "a\r\nb", Kind::Emptiness, "", true, std::string(kPrefix) + "a\nb\n"},
    };
    for (const auto& c : aCases) {
        std::string strVerdict;
        // Judge returns true for success, the table records failure, hence the negation.
        EXPECT_EQ(Judge(c.strBytes, c.test, c.pszMarker, strVerdict), !c.bFailed) << c.pszName;
        EXPECT_EQ(strVerdict, c.strVerdict) << c.pszName << ": " << Utf8(strVerdict);
    }
}

TEST_F(ResultFileTest, MissingFileFailsWithTheShownCommand)
{
    // Set by hand, since no command runs. The verdict must repeat this shown form, in which the
    // password is already masked.
    m_stand.m_strCmdLine = "\"1cv8.exe\" DESIGNER /F\"C:\\base\" /N\"\" /P\"****\" /Out\"CheckModules.txt\"";
    // Emptiness is the telling case: an empty file passes it, so a missing one must not be taken
    // for empty.
    for (Kind test : {Kind::Marker, Kind::Emptiness}) {
        std::string strVerdict;
        EXPECT_FALSE(m_stand.JudgeResultFile("Нет такого.txt", test, "ошибок не обнаружено", kSuccess, kPrefix, strVerdict));
        // The command line closes the verdict without a line end, unlike the lines quoted from a
        // result file.
        EXPECT_EQ(strVerdict, std::string(kPrefix) + "Ошибка выполнения команды:\n" + m_stand.m_strCmdLine);
    }
}

#ifndef _WIN32
// A result file is the Designer's answer to this run, made after the old one was removed: a FIFO of
// its name is no answer and is not waited on, a link of its name is not read (it would put another
// file's lines into the log); both fail as a missing file does.
TEST_F(ResultFileTest, AFifoOrALinkAsTheResultFileFailsAtOnce)
{
    m_stand.m_strCmdLine = "\"1cv8.exe\" DESIGNER /Out\"CheckModules.txt\"";
    // The link's target holds the success marker, so a reader that followed the link would report
    // success and the test would notice.
    testsupport::WriteBytes(Start("elsewhere.txt"), "Ошибок не обнаружено\r\n");
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
    ASSERT_EQ(mkfifo(platform::NativePath(Start("Труба.txt")).c_str(), 0600), 0);
    ASSERT_EQ(symlink(platform::NativePath(Start("elsewhere.txt")).c_str(), platform::NativePath(Start("Ссылка.txt")).c_str()), 0);
    for (const char* pszName : {"Труба.txt", "Ссылка.txt"}) {
        std::string strVerdict;
        alarm(10);  // a wait on the FIFO ends the test program instead of the suite's time
        EXPECT_FALSE(m_stand.JudgeResultFile(pszName, Kind::Marker, "ошибок не обнаружено", kSuccess, kPrefix, strVerdict))
            << Utf8(pszName);
        // Cancels the pending alarm, which would otherwise end a later test.
        alarm(0);
        EXPECT_EQ(Utf8(strVerdict), Utf8(std::string(kPrefix) + "Ошибка выполнения команды:\n" + m_stand.m_strCmdLine));
    }
}
#endif

// Newer platform versions write UTF-8 with a byte-order mark; a file that is valid UTF-8 with
// Cyrillic in it is UTF-8 without the mark; anything else is the code page 1251 of older ones.
TEST_F(ResultFileTest, ResultFileEncodings)
{
    // The literals here are code page 1251 text; the UTF-8 rows are converted from this one, so
    // the first three rows must read alike.
    const std::string strCp1251 = "Обновление конфигурации успешно завершено\r\n";
    const std::string strUtf8 = platform::Cp1251ToUtf8(strCp1251);
    const struct {
        const char* pszName;
        std::string strBytes;
        // The expected text is in code page 1251 whatever the file used, so a character it lacks,
        // such as U+2713, and an invalid byte each come out as a question mark.
        std::string strText;
    } aCases[] = {
        {"code page 1251", strCp1251, "Обновление конфигурации успешно завершено\n"},
        {"UTF-8 with the mark", kUtf8Mark + strUtf8, "Обновление конфигурации успешно завершено\n"},
        {"UTF-8 without the mark", strUtf8, "Обновление конфигурации успешно завершено\n"},
        {"the mark alone is an empty file", kUtf8Mark, ""},
        {"the mark and blank lines", kUtf8Mark + std::string("\r\n  \r\n"), ""},
        {"ASCII", "Done\r\n", "Done\n"},
        // A 1251 text that happens to be valid UTF-8 is rare; "Рё" (D0 B8) is one: it reads as "и".
        {"1251 that decodes as UTF-8", "\xD0\xB8", "и\n"},
        {"a character 1251 lacks", kUtf8Mark + platform::Cp1251ToUtf8("Готово ") + "\xE2\x9C\x93\r\n", "Готово ?\n"},
        {"an invalid sequence after the mark", kUtf8Mark + std::string("Ok \xFF\r\n"), "Ok ?\n"},
    };
    for (const auto& c : aCases) {
        testsupport::WriteBytes(Start("Result.txt"), c.strBytes);
        std::string strText;
        // True means the file could be read, even when no text is left in it; whether that is a
        // success is decided by the judging step.
        EXPECT_TRUE(m_stand.ReadResultFile("Result.txt", strText)) << c.pszName;
        EXPECT_EQ(strText, c.strText) << c.pszName << ": " << Utf8(strText);
    }
}

TEST_F(ResultFileTest, MarkerIsFoundInEveryEncoding)
{
    const std::string strCp1251 = "Загрузка конфигурации успешно завершена\r\n";
    // The marker is passed in code page 1251 each time, so the two UTF-8 forms match only if the
    // file is decoded before the search.
    for (const std::string& strBytes : {strCp1251, kUtf8Mark + platform::Cp1251ToUtf8(strCp1251),
                                        platform::Cp1251ToUtf8(strCp1251)}) {
        std::string strVerdict;
        EXPECT_TRUE(Judge(strBytes, Kind::Marker, "успешно завершена", strVerdict)) << Utf8(strVerdict);
    }
}

TEST_F(ResultFileTest, PipelineRemovesTheResultFileAndLogsTheVerdictUnchanged)
{
    // The content does not matter: ReportJobResult is handed the verdict and only decides what
    // becomes of the file.
    testsupport::WriteBytes(Start("DumpCfgFiles.txt"), "x");
    BeginPipeline();
    // Opened before the reports, so that the elapsed text they set must fall within it.
    const testsupport::CElapsedWindow window;
    EXPECT_EQ(m_stand.ReportJobResult("DumpCfgFiles.txt", true, kSuccess, platform::CalendarSeconds()).kind,
              JobOutcome::Kind::Succeeded);
    // The first report has already removed the file, so this one also shows that a missing file
    // does not disturb the report.
    const JobOutcome failed =
        m_stand.ReportJobResult("DumpCfgFiles.txt", false, std::string(kPrefix) + "строка\n", platform::CalendarSeconds());
    EXPECT_TRUE(failed.IsFailed());
    // strVerdict holds just the first line, without its line end, while strText keeps the whole
    // text.
    EXPECT_EQ(failed.strVerdict, "Задание не выполнено:");
    EXPECT_EQ(failed.strText, std::string(kPrefix) + "строка\n");
    // The wording is kept, but LF becomes CRLF on the way into the log.
    EXPECT_EQ(EndPipeline(), "Задание выполнено успешно.Задание не выполнено:\r\nстрока\r\n");
    EXPECT_FALSE(testsupport::Exists(Start("DumpCfgFiles.txt")));
    EXPECT_TRUE(m_ui.m_aBoxes.empty());
    EXPECT_TRUE(window.Allows(m_stand.m_strElapsed));
}

TEST_F(ResultFileTest, ButtonShowsTheVerdictAndKeepsTheResultFile)
{
    testsupport::WriteBytes(Start("CheckModules.txt"), "x");
    // The outcome and the icon follow the flag, not the wording: false gives a failure and a
    // warning, true a success and an information box.
    EXPECT_TRUE(m_stand.ReportJobResult("CheckModules.txt", false, "плохо", platform::CalendarSeconds() - 65).IsFailed());
    EXPECT_TRUE(m_stand.ReportJobResult("CheckModules.txt", true, "хорошо", platform::CalendarSeconds()).Worked());
    ASSERT_EQ(m_ui.m_aBoxes.size(), 2u);
    EXPECT_EQ(m_ui.m_aBoxes[0].strText, "плохо");
    EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgIconWarning));
    EXPECT_EQ(m_ui.m_aBoxes[1].strText, "хорошо");
    EXPECT_EQ(m_ui.m_aBoxes[1].nFlags, static_cast<unsigned>(MsgIconInformation));
    // Run from a button, the file stays after a success as well as after a failure.
    EXPECT_TRUE(testsupport::Exists(Start("CheckModules.txt")));
}

// The start lies 86400 + 3600 + 65 = 90065 seconds back: one day, one hour, one minute and five
// seconds. The day is dropped, leaving 01, 01, 05; 06 is accepted too because the clock may tick
// between taking the start and the report.
TEST_F(ResultFileTest, ElapsedTextCoversTheWholeOperation)
{
    (void)m_stand.ReportJobResult("CheckModules.txt", false, "плохо", platform::CalendarSeconds() - (86400 + 3600 + 65));
    // One day and a bit: only the hours within the last day show, as the start time allows.
    EXPECT_TRUE(m_stand.m_strElapsed == "hours: 01, mins: 01, secs: 05" ||
                m_stand.m_strElapsed == "hours: 01, mins: 01, secs: 06")
        << m_stand.m_strElapsed;
}

}  // namespace
