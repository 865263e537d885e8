// The steps every Designer operation shares: running the Designer, reading and judging its result
// file, reporting the verdict, clearing the dump folder.
#include <cstdint>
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

void RunDesigner(const JobContext& ctx, const std::string& strCommand)
{
    const std::int64_t tStart = platform::CalendarSeconds();
    CWaitCursor waitCursor(ctx.ui);
    // A command that cannot be started leaves no result file; the verdict says so, so the
    // outcome of the start itself is not needed, nor is the Designer's exit code.
    platform::RunAndWait(strCommand);
    ctx.run.m_strElapsed = FormatElapsed(platform::CalendarSeconds() - tStart);
    ctx.reporter.ShowMembers();
}

bool ReadResultFile(const JobContext& ctx, const std::string& strName, std::string& strText)
{
    std::string strBytes;
    if (!platform::ReadWholeFile(strName, strBytes)) {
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
        return true;
    }
    if (test == ResultTest::Marker) {
        strText = platform::LowerCase1251(strText);
        if (strText.find(strMarker) != std::string::npos) {
            strVerdict = strSuccess;
            return false;
        }
        strVerdict = strFailurePrefix + strText;
        return true;
    }
    if (strText.empty()) {
        strVerdict = strSuccess;
        return false;
    }
    strVerdict = strFailurePrefix + strText;
    return true;
}

void ReportJobResult(const JobContext& ctx, const std::string& strResultFile, bool bFailed,
                     const std::string& strVerdict, std::int64_t tStart)
{
    ctx.run.m_strElapsed = FormatElapsed(platform::CalendarSeconds() - tStart);
    if (ctx.run.m_bJobOk)
        platform::DeleteFile(strResultFile);
    ctx.ReportResult(bFailed, strVerdict);
    ctx.reporter.ShowMembers();
}

void ClearDumpFiles(const JobContext& ctx, const std::string& strMask)
{
    const std::string& strDumpDir = ctx.settings.c_path_mod;
    // Only the dump folder is ever emptied: when it cannot be made current (no setting, a folder
    // that does not exist), the current directory is the start directory with the project file
    // and the run log in it, and nothing is removed at all.
    if (!strDumpDir.empty() && platform::SetCurrentDirectory(strDumpDir)) {
        for (const std::string& strName : platform::FindFiles(strMask)) {
            platform::DeleteFile(strName);
            platform::Sleep(1);
        }
    }
    platform::SetCurrentDirectory(ctx.run.m_strStartDir);
}

}  // namespace designer
