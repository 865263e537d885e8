#include "app/RunLog.h"

#include "platform/Platform.h"


bool RunLog::Open(const std::string& strFileName)
{
    Close();
    // No sharing while the run writes: an editor holding the log open makes Open fail, which the
    // pipeline reports before it touches the infobase. The log is the program's own file: a link of
    // its name is replaced, never written through, and a FIFO of its name is refused, not waited on.
    m_file = platform::OpenFile(strFileName, "wb", platform::ShareMode::Exclusive, platform::NameRule::OwnEntry);
    m_strWritten.clear();
    return m_file != nullptr;
}

void RunLog::Write(const std::string& strText)
{
    if (m_file == nullptr)
        return;
    m_strWritten += strText;
    std::string strBytes;
    strBytes.reserve(strText.size() + strText.size() / 16);
    for (char ch : strText) {
        if (ch == '\n')
            strBytes += '\r';
        strBytes += ch;
    }
    // A failed write (disk full) is not handled: the run goes on and its verdict stands.
    static_cast<void>(platform::WriteChunk(strBytes, m_file.get()));
    std::fflush(m_file.get());
    if (m_bEcho)
        platform::WriteStdout(strText);
}

void RunLog::Close()
{
    m_file.reset();
}

std::string RunTargetLine(const ProjectSettings& settings)
{
    if (settings.c_extension.empty())
        return std::string();
    return "Расширение конфигурации: " + settings.c_extension + "\n";
}
