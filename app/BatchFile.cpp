// The command file that runs the current project unattended.
#include <string>

#include "app/Pipeline.h"
#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/Platform.h"

namespace app {

void MakeBatchFile(const JobContext& ctx)
{
    RunState& run = ctx.run;
    ctx.reporter.TakeControlsAndSave();
    const std::string strProject = run.m_strProjectFile.empty() ? std::string("Zarnell.ini") : run.m_strProjectFile;
    const std::string strText = "@echo off\r\ncd /D \"" + run.m_strStartDir + "\"\r\n" + "Zarnell.exe /p " +
                                strProject + "\r\nif errorlevel 1 ( start Zarnell.txt )";
    run.m_strCmdLine = strText;
    ctx.reporter.ShowMembers();

    std::string strLines;
    for (std::size_t i = 0; i < strText.size(); ++i) {
        if (strText[i] == '\r' && i + 1 < strText.size() && strText[i + 1] == '\n')
            continue;
        strLines += strText[i];
    }

    const std::string strName = strProject.substr(0, strProject.size() >= 4 ? strProject.size() - 4 : 0) + ".bat";
    platform::FilePtr pFile = platform::OpenFile(strName, "wb");
    if (pFile == nullptr) {
        ctx.ui.MessageBox("Ошибка создания командного файла Zarnell.bat!", MsgIconError);
        return;
    }
    // The program's texts are code page 1251 whatever the machine's ANSI code page is, so 1251 is
    // the page to convert from; the console reads the file in 866.
    platform::WriteChunk(platform::Cp1251ToOem866(strLines, '#'), pFile.get());
}

}  // namespace app
