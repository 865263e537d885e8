// The steps every Designer operation shares: running the Designer, reading and judging its result
// file, reporting the verdict.
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/FormatElapsed.h"
#include "designer/DesignerJobs.h"
#include "platform/Codepage.h"
#include "platform/Platform.h"
#include "base/TextValues.h"

namespace {

const char kUtf8Mark[] = "\xEF\xBB\xBF";

bool HoldsNonAscii(const std::string& strBytes)
{
    for (char ch : strBytes) {
        if (static_cast<unsigned char>(ch) >= 0x80)
            return true;
    }
    return false;
}

// Older platform versions write their result files in code page 1251, newer ones in UTF-8 with a
// byte-order mark. Read as 1251, a UTF-8 file would never show the Cyrillic markers and a Designer
// that succeeded would be judged failed. A 1251 text of Cyrillic words is almost never valid UTF-8,
// so a file without the mark is taken as UTF-8 only when it decodes as such.
std::string ResultFileText(const std::string& strBytes)
{
    if (strBytes.compare(0, 3, kUtf8Mark) == 0)
        return platform::Utf8ToCp1251(strBytes.substr(3));
    if (HoldsNonAscii(strBytes) && platform::IsValidUtf8(strBytes))
        return platform::Utf8ToCp1251(strBytes);
    return strBytes;
}

}  // namespace

namespace designer {

platform::ProcessEnd RunDesigner(const JobContext& ctx, const std::string& strCommand, bool bLimited)
{
    const std::int64_t tStart = platform::CalendarSeconds();
    CWaitCursor waitCursor(ctx.ui);
    // A command that cannot be started leaves no result file, and the verdict says so.
    const int nTimeout = ctx.settings.n_timeout;
    const unsigned nLimit = bLimited && nTimeout > 0 ? static_cast<unsigned>(nTimeout) : 0;
    // Every Designer of a job is tied to this program and never outlives it; the one opened for the
    // user to look at is the user's to close.
    const platform::ProcessEnd end =
        bLimited ? platform::RunAndWaitLimited(strCommand, nLimit) : platform::RunAndWaitFree(strCommand);
    ctx.run.m_strElapsed = FormatElapsed(platform::CalendarSeconds() - tStart);
    ctx.reporter.ShowMembers();
    return end;
}

std::string DesignerEndFailure(const JobContext& ctx, const platform::ProcessEnd& end, ResultTest test,
                               bool bResultFailed)
{
    using Kind = platform::ProcessEnd::Kind;
    char szText[200] = "";
    if (end.kind == Kind::NotContained) {
        // Let run untied it could outlive the run and its limit, and write into the infobase after
        // the verdict; so it does not run at all.
        std::snprintf(szText, sizeof szText, "%s",
                      "Конфигуратор не запущен: не удалось обеспечить завершение его процессов вместе с программой "
                      "и по параметру n_timeout:\n");
    } else if (end.kind == Kind::TimedOut) {
        std::snprintf(szText, sizeof szText, "Конфигуратор не завершился за %d сек. (параметр n_timeout) и остановлен:\n",
                      ctx.settings.n_timeout);
    } else if (end.EndedAbnormally()) {
        if (end.kind == Kind::Signalled)
            std::snprintf(szText, sizeof szText, "Конфигуратор завершился аварийно (сигнал %d):\n", end.nSignal);
        else
            std::snprintf(szText, sizeof szText, "Конфигуратор завершился аварийно (код 0x%08lX):\n",
                          static_cast<unsigned long>(end.nExitCode));
    } else if (end.kind == Kind::Exited && end.nExitCode != 0 && test == ResultTest::Emptiness && !bResultFailed) {
        // An empty result file is this job's sign of success, and a Designer that failed before it
        // wrote a line leaves one too: only its exit code tells them apart. A result file that
        // failed already says more than the code.
        std::snprintf(szText, sizeof szText, "Конфигуратор завершился с кодом %lu:\n",
                      static_cast<unsigned long>(end.nExitCode));
    } else {
        return std::string();
    }
    return szText + ctx.run.m_strCmdLine;
}

bool ReadResultFile(const JobContext& ctx, const std::string& strName, std::string& strText)
{
    std::string strBytes;
    // Removed before the Designer ran, the result file is the Designer's answer to this run alone:
    // a link or a FIFO of its name is no answer, and is refused instead of read or waited on.
    if (!platform::ReadWholeFile(strName, strBytes, platform::NameRule::OwnEntry)) {
        strText = "Ошибка выполнения команды:\n" + ctx.run.m_strCmdLine;
        return false;
    }
    const std::string strContent = ResultFileText(strBytes);
    std::size_t nStart = 0;
    while (nStart < strContent.size()) {
        std::size_t nEnd = strContent.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = strContent.size();
        // Trim takes the CR of a CR LF line end with the other white space.
        const std::string strLine = Trim(strContent.substr(nStart, nEnd - nStart));
        if (!strLine.empty())
            strText += strLine + "\n";
        nStart = nEnd + 1;
    }
    return true;
}

bool JudgeResultFile(const JobContext& ctx, const std::string& strName, ResultTest test, const std::string& strMarker,
                     const std::string& strSuccess, const std::string& strFailurePrefix, std::string& strVerdict)
{
    std::string strText;
    if (!ReadResultFile(ctx, strName, strText)) {
        strVerdict = strFailurePrefix + strText;
        return false;
    }
    if (test == ResultTest::Marker) {
        strText = platform::LowerCase1251(strText);
        if (strText.find(strMarker) != std::string::npos) {
            strVerdict = strSuccess;
            return true;
        }
        strVerdict = strFailurePrefix + strText;
        return false;
    }
    if (strText.empty()) {
        strVerdict = strSuccess;
        return true;
    }
    strVerdict = strFailurePrefix + strText;
    return false;
}

JobOutcome ReportJobResult(const JobContext& ctx, const std::string& strResultFile, bool bWorked,
                           const std::string& strVerdict, std::int64_t tStart)
{
    ctx.run.m_strElapsed = FormatElapsed(platform::CalendarSeconds() - tStart);
    // The result file has been read; one left behind is removed before the next Designer starts
    // anyway, so a removal that fails here costs nothing.
    if (ctx.InPipeline())
        (void)platform::DeleteFile(strResultFile);
    const JobOutcome outcome =
        ctx.ReportResult(bWorked ? JobOutcome::Succeeded(strVerdict) : JobOutcome::Failed(strVerdict));
    ctx.reporter.ShowMembers();
    return outcome;
}

}  // namespace designer
