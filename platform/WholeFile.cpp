#include "platform/Faults.h"
#include "platform/Platform.h"

namespace platform {

bool ReadWholeFile(const std::string& strPath, std::string& strBytes, NameRule rule)
{
    strBytes.clear();
    FilePtr pFile = OpenFile(strPath, "rb", ShareMode::Shared, rule);
    if (!pFile)
        return false;
    std::string strRead;
    char buffer[65536];
    for (;;) {
        const std::size_t nRead = ReadChunk(buffer, sizeof buffer, pFile.get());
        strRead.append(buffer, nRead);
        if (nRead < sizeof buffer)
            break;
    }
    // A short read is the end of the file only when the stream says so; anything else is a failure.
    if (std::ferror(pFile.get()) || !std::feof(pFile.get()))
        return false;
    strBytes.swap(strRead);
    return true;
}

bool CopyChunks(std::FILE* pFrom, std::FILE* pTo)
{
    char buffer[65536];
    for (;;) {
        const std::size_t nRead = ReadChunk(buffer, sizeof buffer, pFrom);
        if (nRead > 0 && !WriteChunk(buffer, nRead, pTo))
            return false;
        if (nRead < sizeof buffer)
            return std::feof(pFrom) && !std::ferror(pFrom);
    }
}

bool WriteWholeFile(const std::string& strPath, const std::string& strBytes, NameRule rule)
{
    FilePtr pFile = OpenFile(strPath, "wb", ShareMode::Shared, rule);
    if (!pFile)
        return false;
    bool bOk = WriteChunk(strBytes, pFile.get());
    bOk = std::fflush(pFile.get()) == 0 && bOk;
    // The closing flush is the last chance to learn of a full disk, so its result counts.
    return CloseFile(pFile.release()) && bOk;
}

}  // namespace platform
