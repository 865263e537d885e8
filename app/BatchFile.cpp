// The command file that runs the current project unattended.
#include <string>

#include "app/Pipeline.h"
#include "platform/Codepage.h"
#include "platform/Platform.h"

namespace app {
namespace {

const char kCannotCreate[] = "Ошибка создания командного файла Zarnell.bat!";

// The command interpreter reads "%" as the start of a variable even between quotes; "%%" is one
// "%". Other characters it would act on ("&", "^", spaces) are plain text between quotes.
std::string DoublePercent(const std::string& strText)
{
    std::string strResult;
    for (const char ch : strText) {
        strResult += ch;
        if (ch == '%')
            strResult += '%';
    }
    return strResult;
}

// A character that code page 866 lacks would reach the console as "#", naming another folder or
// file: the change of folder would fail, or the wrong project would run.
bool FitsOemCodePage(const std::string& strText)
{
    return platform::Cp1251ToOem866(strText, '\0').find('\0') == std::string::npos;
}

std::string ProjectName(const RunState& run)
{
    return run.m_strProjectFile.empty() ? std::string("Zarnell.ini") : run.m_strProjectFile;
}

}  // namespace

std::string BatchFileName(const RunState& run)
{
    const std::string strProject = ProjectName(run);
    return strProject.substr(0, strProject.size() >= 4 ? strProject.size() - 4 : 0) + ".bat";
}

void MakeBatchFile(const JobContext& ctx)
{
    RunState& run = ctx.run;
    ctx.reporter.TakeControlsAndSave();
    const std::string strProject = ProjectName(run);
    // The folder and the name are quoted, so spaces and "&" stay part of them; a failed change of
    // folder stops the batch with exit code 1 instead of running in the caller's folder.
    const std::string strText = "@echo off\r\ncd /D \"" + DoublePercent(run.m_strStartDir) + "\" || exit /b 1\r\n" +
                                "Zarnell.exe /p \"" + DoublePercent(strProject) + "\"" +
                                "\r\nif errorlevel 1 ( start Zarnell.txt )";
    run.m_strCmdLine = strText;
    ctx.reporter.ShowMembers();
    if (!FitsOemCodePage(run.m_strStartDir) || !FitsOemCodePage(strProject)) {
        ctx.ui.MessageBox(kCannotCreate, MsgIconError);
        return;
    }

    std::string strLines;
    for (std::size_t i = 0; i < strText.size(); ++i) {
        if (strText[i] == '\r' && i + 1 < strText.size() && strText[i + 1] == '\n')
            continue;
        strLines += strText[i];
    }

    platform::FilePtr pFile = platform::OpenFile(BatchFileName(run), "wb");
    if (pFile == nullptr) {
        ctx.ui.MessageBox(kCannotCreate, MsgIconError);
        return;
    }
    // The program's texts are code page 1251 whatever the machine's ANSI code page is, so 1251 is
    // the page to convert from; the console reads the file in 866.
    // A batch file cut short is what the user sees when it runs; the run does not depend on it.
    static_cast<void>(platform::WriteChunk(platform::Cp1251ToOem866(strLines, '#'), pFile.get()));
}

}  // namespace app
