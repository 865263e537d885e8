// The file functions every layer reads and writes through: whole files, and the chunks of open
// files, which pass the test seam so that a read, a write or a close can be made to fail.
#include "platform/Faults.h"
#include "platform/Platform.h"

namespace platform {

// Sets the error indicator of a stream, so that an injected failure reads as a real one to ferror.
// Defined by each system implementation: only it may know the run-time library's stream layout.
void MarkStreamFailed(std::FILE* pFile);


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

std::size_t ReadChunk(void* pBuffer, std::size_t nBytes, std::FILE* pFile)
{
    if (faults::ShouldFail(Operation::Read)) {
        MarkStreamFailed(pFile);
        return 0;
    }
    return std::fread(pBuffer, 1, nBytes, pFile);
}

bool WriteChunk(const void* pBuffer, std::size_t nBytes, std::FILE* pFile)
{
    if (faults::ShouldFail(Operation::Write)) {
        MarkStreamFailed(pFile);
        return false;
    }
    return std::fwrite(pBuffer, 1, nBytes, pFile) == nBytes;
}

bool WriteChunk(const std::string& strBytes, std::FILE* pFile)
{
    return WriteChunk(strBytes.data(), strBytes.size(), pFile);
}

bool CloseFile(std::FILE* pFile, const std::string& strName)
{
    if (pFile == nullptr)
        return false;
    const bool bInjected = faults::ShouldFail(Operation::Close, strName);
    const bool bClosed = std::fclose(pFile) == 0;
    return bClosed && !bInjected;
}

}  // namespace platform
