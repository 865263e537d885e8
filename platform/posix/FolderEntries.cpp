// Folders read and emptied entry by entry, and the program a bare name starts.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/Platform.h"
#include "platform/posix/NativePath.h"
#include "platform/posix/UniqueFd.h"

namespace platform {

namespace {

FileKind KindOfEntry(int nFolder, const char* pszName)
{
    struct stat status {};
    if (fstatat(nFolder, pszName, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return FileKind::Missing;
    if (S_ISREG(status.st_mode))
        return FileKind::Regular;
    if (S_ISDIR(status.st_mode))
        return FileKind::Directory;
    return FileKind::Other;
}

// readdir, or, through the test seam, a readdir that fails as a real one does.
const dirent* ReadNextEntry(DIR* pDir)
{
    if (faults::ShouldFail(Operation::ReadFolder)) {
        errno = EIO;
        return nullptr;
    }
    return readdir(pDir);
}

struct DirCloser {
    void operator()(DIR* pDir) const { closedir(pDir); }
};

}  // namespace

CFolder::~CFolder()
{
    const CUniqueFd folder(m_nFolder);
}

bool CFolder::Open(const std::string& strPath)
{
    CUniqueFd(m_nFolder).Close();
    m_nFolder = -1;
    m_strPath = strPath;
    if (strPath.empty())
        return false;
    m_nFolder = open(NativePath(strPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return m_nFolder >= 0;
}

bool CFolder::ReadEntries(const std::string& strMask, std::vector<FolderEntry>& entries) const
{
    entries.clear();
    if (m_nFolder < 0)
        return false;
    // The listing reads a descriptor of its own (which shares the position with the folder's, so it
    // starts from the beginning), and the folder stays open for the removals.
    CUniqueFd listing(dup(m_nFolder));
    if (!listing.IsValid())
        return false;
    std::unique_ptr<DIR, DirCloser> pDir(fdopendir(listing.Get()));
    if (!pDir)
        return false;
    static_cast<void>(listing.Release());
    rewinddir(pDir.get());
    for (;;) {
        errno = 0;
        const dirent* pEntry = ReadNextEntry(pDir.get());
        if (pEntry == nullptr)
            return errno == 0;
        const std::string strExact = pEntry->d_name;
        if (strExact == "." || strExact == "..")
            continue;
        const std::string strName = Utf8ToCp1251(strExact);
        if (!MatchesMask(strName, strMask))
            continue;
        entries.push_back({strName, strExact, KindOfEntry(m_nFolder, strExact.c_str())});
    }
}

bool CFolder::DeleteEntry(const FolderEntry& entry) const
{
    if (faults::ShouldFail(Operation::Delete)) {
        errno = EACCES;
        return false;
    }
    // Relative to the open folder and without the mapping of "\" that paths of the program get.
    return m_nFolder >= 0 && !entry.strExactName.empty() && unlinkat(m_nFolder, entry.strExactName.c_str(), 0) == 0;
}

std::string FindProgramOnSearchPath(const std::string& strProgram)
{
    // The program's paths read "\" as "/", so a name with either has a folder part.
    if (strProgram.empty() || strProgram.find_first_of("\\/") != std::string::npos)
        return std::string();
    std::string strSearchPath;
    if (const char* pszPath = std::getenv("PATH")) {
        strSearchPath = pszPath;
    } else {
        const std::size_t nSize = confstr(_CS_PATH, nullptr, 0);
        if (nSize > 0) {
            strSearchPath.assign(nSize, '\0');
            confstr(_CS_PATH, &strSearchPath[0], nSize);
            strSearchPath.resize(nSize - 1);
        }
    }
    const std::string strName = NativePath(strProgram);
    std::size_t nStart = 0;
    for (;;) {
        const std::size_t nEnd = strSearchPath.find(':', nStart);
        std::string strFolder = strSearchPath.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart);
        if (strFolder.empty())
            strFolder = ".";
        const std::string strCandidate = strFolder + (strFolder.back() == '/' ? "" : "/") + strName;
        struct stat status {};
        // The search goes past what cannot be executed, as execvp does past EACCES.
        if (stat(strCandidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(strCandidate.c_str(), X_OK) == 0)
            return Utf8ToCp1251(strCandidate);
        if (nEnd == std::string::npos)
            return std::string();
        nStart = nEnd + 1;
    }
}

}  // namespace platform
