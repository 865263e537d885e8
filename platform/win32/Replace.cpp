#include "platform/win32/WindowsApi.h"

#include <aclapi.h>
#include <fcntl.h>
#include <io.h>
#include <share.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/Faults.h"
#include "platform/ModuleFileNames.h"
#include "platform/Platform.h"
#include "platform/StagedStep.h"
#include "platform/win32/Handle.h"
#include "platform/win32/OwnEntry.h"
#include "platform/win32/OwnerOnlySecurity.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

// The path a link or junction on the last component leads to; the name itself for anything else,
// including a name that does not exist yet.
std::wstring FollowLinks(const std::wstring& strPath)
{
    const DWORD dwAttributes = ::GetFileAttributesW(strPath.c_str());
    if (dwAttributes == INVALID_FILE_ATTRIBUTES || (dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return strPath;
    CHandle file(::CreateFileW(strPath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.IsValid())
        return strPath;
    std::wstring strFinal(MAX_PATH, L'\0');
    for (;;) {
        const DWORD dwLength = ::GetFinalPathNameByHandleW(file.Get(), &strFinal[0],
                                                           static_cast<DWORD>(strFinal.size()), FILE_NAME_NORMALIZED);
        if (dwLength == 0)
            return strPath;
        if (dwLength < strFinal.size()) {
            strFinal.resize(dwLength);
            return strFinal;
        }
        strFinal.assign(dwLength + 1, L'\0');
    }
}

// The absolute form of a path, so that the temporary file and the target are named the same way
// whatever the current directory is when the name moves.
std::wstring FullPath(const std::wstring& strPath)
{
    const DWORD dwSize = ::GetFullPathNameW(strPath.c_str(), 0, nullptr, nullptr);
    if (dwSize == 0)
        return strPath;
    std::wstring strFull(dwSize, L'\0');
    const DWORD dwLength = ::GetFullPathNameW(strPath.c_str(), dwSize, &strFull[0], nullptr);
    if (dwLength == 0 || dwLength >= dwSize)
        return strPath;
    strFull.resize(dwLength);
    return strFull;
}

// The test seam's check of a call on a file the system names in UTF-16: the name is converted only
// while a test fails calls by their names.
bool ShouldFailOn(Operation op, const std::wstring& strPath)
{
    return faults::ShouldFail(op, faults::WatchesNames(op) ? Narrow(strPath) : std::string());
}

// The folder part of a full path, as the program names it (its folder syncs are named so).
std::string FolderOf(const std::wstring& strPath)
{
    const std::size_t nSlash = strPath.find_last_of(L"\\/");
    return nSlash == std::wstring::npos ? std::string(".") : Narrow(strPath.substr(0, nSlash));
}

// Windows writes every move through (MOVEFILE_WRITE_THROUGH), and NTFS logs the folder's entries with
// it: the folder's sync after a one-step replacement has nothing to wait for. It is made all the
// same, so that the test seam sees a replacement's calls as on POSIX; as there, the name has moved
// whatever it says, and the target is whole.
void SyncFolderAfterMove(const std::wstring& strTarget)
{
    static_cast<void>(SyncFolder(FolderOf(strTarget)));
}

// A full path may hold what code page 1251 lacks: the ending is joined to it as UTF-16.
std::wstring TemporaryName(const std::wstring& strTarget, int nTry)
{
    return strTarget + Wide(TemporaryEnding(nTry));
}

// Removes the temporary files of a target that a killed replacement left. A live replacement holds
// its file open shared with nobody, so the system refuses to replace or delete it; a stale one goes,
// removed as an entry (a link of such a name would be removed itself, never what it leads to). A
// folder, a link the system reports as one, or a read-only file of such a name is left alone.
void RemoveStaleTemporaries(const std::wstring& strTarget)
{
    for (int nTry = 0; nTry < kTemporaryNames; ++nTry) {
        const std::wstring strName = TemporaryName(strTarget, nTry);
        const DWORD dwAttributes = ::GetFileAttributesW(strName.c_str());
        if (dwAttributes == INVALID_FILE_ATTRIBUTES ||
            (dwAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY)) != 0)
            continue;
        RemoveOwnEntry(strName);
    }
}

// The last component of a path the program names.
std::string LastComponent(const std::string& strPath)
{
    const std::size_t nSlash = strPath.find_last_of("\\/:");
    return nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
}

// Removes the drop folders of a target that a killed run left. A live one holds its folder open
// without sharing its removal, so that a folder that cannot be opened for removal is left alone; a
// stale one goes with the entry of the target's name in it (removed as an entry). A folder that
// holds anything else stays, as does a link the system reports as one.
void RemoveStaleDropFolders(const std::string& strTarget)
{
    const std::string strBase = LastComponent(strTarget);
    for (int nTry = 0; nTry < kTemporaryNames; ++nTry) {
        const std::wstring strFolder = Wide(platform::TemporaryName(strTarget, nTry));
        const DWORD dwAttributes = ::GetFileAttributesW(strFolder.c_str());
        if (dwAttributes == INVALID_FILE_ATTRIBUTES || (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
            (dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            continue;
        {
            CHandle folder(::CreateFileW(strFolder.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                         nullptr));
            if (!folder.IsValid())
                continue;
        }
        RemoveOwnEntry(strFolder + L"\\" + Wide(strBase));
        ::RemoveDirectoryW(strFolder.c_str());
    }
}

// The user's read-only file is not to be replaced; neither is a folder of any name.
bool IsRefusedTarget(DWORD dwAttributes, NameRule rule)
{
    const DWORD dwRefused =
        rule == NameRule::FollowLinks ? FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_DIRECTORY;
    return (dwAttributes & dwRefused) != 0;
}

class CReplacement {
public:
    CReplacement() = default;
    CReplacement(const CReplacement&) = delete;
    CReplacement& operator=(const CReplacement&) = delete;
    ~CReplacement()
    {
        if (m_pFile != nullptr)
            std::fclose(m_pFile);
        if (!m_strTemporary.empty())
            ::DeleteFileW(m_strTemporary.c_str());
    }

    // strSource: the source of a copy, whose security a copy takes where the target's is not kept;
    // empty for a write.
    bool Begin(const std::string& strTarget, NameRule rule, const std::wstring& strSource)
    {
        m_rule = rule;
        m_strSource = strSource;
        m_strTarget = FullPath(Wide(strTarget));
        if (rule == NameRule::FollowLinks)
            m_strTarget = FollowLinks(m_strTarget);
        const DWORD dwAttributes = ::GetFileAttributesW(m_strTarget.c_str());
        if (dwAttributes != INVALID_FILE_ATTRIBUTES) {
            if (IsRefusedTarget(dwAttributes, rule)) {
                ::SetLastError(ERROR_ACCESS_DENIED);
                return false;
            }
            m_bExists = true;
        } else {
            const DWORD dwError = ::GetLastError();
            if (dwError != ERROR_FILE_NOT_FOUND)
                return false;
        }
        if (ShouldFailOn(Operation::Create, m_strTarget)) {
            ::SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        RemoveStaleTemporaries(m_strTarget);
        COwnerOnlySecurity security;
        // CREATE_NEW never opens what is already there, a link included: a live replacement's file
        // or a planted one makes the next name be tried. Shared with nobody, the file cannot be
        // deleted while it is written, which tells a live replacement's file from a stale one.
        for (int nTry = 0; nTry < kTemporaryNames; ++nTry) {
            const std::wstring strName = TemporaryName(m_strTarget, nTry);
            HANDLE hFile = ::CreateFileW(strName.c_str(), GENERIC_WRITE, 0, security.Attributes(), CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
            if (hFile == INVALID_HANDLE_VALUE) {
                const DWORD dwError = ::GetLastError();
                if (dwError == ERROR_FILE_EXISTS || dwError == ERROR_ALREADY_EXISTS)
                    continue;
                return false;
            }
            m_strTemporary = strName;
            const int nFd = ::_open_osfhandle(reinterpret_cast<intptr_t>(hFile), _O_BINARY | _O_WRONLY);
            if (nFd < 0) {
                ::CloseHandle(hFile);
                return false;
            }
            m_pFile = ::_fdopen(nFd, "wb");
            if (m_pFile == nullptr) {
                ::_close(nFd);
                return false;
            }
            return true;
        }
        return false;
    }

    std::FILE* File() const { return m_pFile; }

    // Puts the written file on disk and closes it.
    bool SyncAndClose()
    {
        if (std::fflush(m_pFile) != 0 || std::ferror(m_pFile))
            return false;
        const std::string strName = faults::WatchesNames(Operation::Sync) || faults::WatchesNames(Operation::Close)
                                        ? Narrow(m_strTarget)
                                        : std::string();
        const bool bFlushed = SyncFile(m_pFile, strName);
        std::FILE* pFile = m_pFile;
        m_pFile = nullptr;
        return CloseFile(pFile, strName) && bFlushed;
    }

    bool Commit()
    {
        if (!SyncAndClose() || !Move())
            return false;
        SyncFolderAfterMove(m_strTarget);
        return true;
    }

    const std::wstring& Target() const { return m_strTarget; }

    // Gives the synced file the target's name.
    bool Move()
    {
        if (ShouldFailOn(Operation::Rename, m_strTarget)) {
            ::SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        if (m_rule == NameRule::OwnEntry || (!m_bExists && !m_strSource.empty())) {
            // The program's own file takes the name as an entry, a link there replaced as a link. A
            // copy is as private as its source: it takes the source's DACL, protected from what the
            // folder hands down; when that cannot be read it stays the user's alone. A write gets
            // what the folder hands down, as a file created there would.
            if (!m_strSource.empty())
                TakeSourceSecurity();
            else
                InheritFolderSecurity();
            if (!::MoveFileExW(m_strTemporary.c_str(), m_strTarget.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                return false;
        } else if (m_bExists) {
            // The replaced file's attributes, security and creation time pass to the new one. Where
            // ReplaceFileW cannot do it (Wine, some network shares), the attributes and the DACL are
            // copied to the new file by hand and it is moved over the old one.
            // The attributes are set beforehand as well: Wine's ReplaceFileW does not carry them over.
            const DWORD dwAttributes = ::GetFileAttributesW(m_strTarget.c_str());
            if (dwAttributes != INVALID_FILE_ATTRIBUTES)
                ::SetFileAttributesW(m_strTemporary.c_str(), dwAttributes & ~FILE_ATTRIBUTE_READONLY);
            if (!::ReplaceFileW(m_strTarget.c_str(), m_strTemporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                nullptr, nullptr)) {
                if (::GetFileAttributesW(m_strTemporary.c_str()) == INVALID_FILE_ATTRIBUTES)
                    return false;
                if (!TakeOverSecurity() ||
                    !::MoveFileExW(m_strTemporary.c_str(), m_strTarget.c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                    return false;
            }
        } else {
            // A new file takes the security the folder hands down, as a file created there would.
            InheritFolderSecurity();
            if (!::MoveFileExW(m_strTemporary.c_str(), m_strTarget.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                return false;
        }
        m_strTemporary.clear();
        return true;
    }

private:
    void InheritFolderSecurity()
    {
        ACL emptyAcl{};
        if (::InitializeAcl(&emptyAcl, sizeof emptyAcl, ACL_REVISION))
            ::SetNamedSecurityInfoW(&m_strTemporary[0], SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                    nullptr, &emptyAcl, nullptr);
    }

    void TakeSourceSecurity()
    {
        PACL pDacl = nullptr;
        PSECURITY_DESCRIPTOR pDescriptor = nullptr;
        if (::GetNamedSecurityInfoW(m_strSource.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    &pDacl, nullptr, &pDescriptor) != ERROR_SUCCESS)
            return;
        ::SetNamedSecurityInfoW(&m_strTemporary[0], SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                pDacl, nullptr);
        ::LocalFree(pDescriptor);
    }

    // Gives the temporary file the target's attributes and DACL.
    bool TakeOverSecurity()
    {
        const DWORD dwAttributes = ::GetFileAttributesW(m_strTarget.c_str());
        if (dwAttributes == INVALID_FILE_ATTRIBUTES)
            return false;
        PACL pDacl = nullptr;
        PSECURITY_DESCRIPTOR pDescriptor = nullptr;
        if (::GetNamedSecurityInfoW(m_strTarget.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    &pDacl, nullptr, &pDescriptor) == ERROR_SUCCESS) {
            ::SetNamedSecurityInfoW(&m_strTemporary[0], SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    pDacl, nullptr);
            ::LocalFree(pDescriptor);
        }
        return ::SetFileAttributesW(m_strTemporary.c_str(), dwAttributes & ~FILE_ATTRIBUTE_READONLY) != FALSE;
    }

    std::wstring m_strTarget;
    std::wstring m_strTemporary;
    std::wstring m_strSource;
    std::FILE* m_pFile = nullptr;
    NameRule m_rule = NameRule::FollowLinks;
    bool m_bExists = false;
};

}  // namespace

bool ReplaceExistingFile(const std::string& strFrom, const std::string& strTo)
{
    const std::wstring strWideFrom = Wide(strFrom);
    // The content goes to disk before the name moves: write-through covers the move, not the data.
    if (faults::ShouldFail(Operation::Sync, strFrom)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    {
        CHandle from(::CreateFileW(strWideFrom.c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!from.IsValid() || ::GetFileType(from.Get()) != FILE_TYPE_DISK ||
            (faults::SyncsEnabled() && !::FlushFileBuffers(from.Get())))
            return false;
    }
    if (faults::ShouldFail(Operation::Rename, strTo))
        return false;
    // Write-through: the call returns only when the moved file is on disk, not in the cache.
    const std::wstring strWideTo = Wide(strTo);
    if (!::MoveFileExW(strWideFrom.c_str(), strWideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return false;
    SyncFolderAfterMove(strWideTo);
    return true;
}

CDropFile::~CDropFile()
{
    Discard();
}

bool CDropFile::Begin(const std::string& strTarget)
{
    Discard();
    if (faults::ShouldFail(Operation::Create, strTarget)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    RemoveStaleDropFolders(strTarget);
    // Handed down to what the writer makes in the folder: its file is the user's alone from the start.
    COwnerOnlySecurity security(true);
    for (int nTry = 0; nTry < kTemporaryNames; ++nTry) {
        const std::string strFolder = platform::TemporaryName(strTarget, nTry);
        const std::wstring strWide = Wide(strFolder);
        // CreateDirectoryW never makes its folder through what is already there, a link included.
        if (!::CreateDirectoryW(strWide.c_str(), security.Attributes())) {
            if (::GetLastError() == ERROR_ALREADY_EXISTS)
                continue;
            return false;
        }
        // Held open without sharing its removal: no other run takes it for a stale one meanwhile.
        HANDLE hFolder = ::CreateFileW(strWide.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                       nullptr);
        if (hFolder == INVALID_HANDLE_VALUE) {
            const DWORD dwError = ::GetLastError();
            ::RemoveDirectoryW(strWide.c_str());
            ::SetLastError(dwError);
            return false;
        }
        m_nFolder = reinterpret_cast<std::intptr_t>(hFolder);
        m_strTarget = strTarget;
        m_strFolder = strFolder;
        m_strFile = strFolder + "\\" + LastComponent(strTarget);
        m_strName = m_strFile;
        return true;
    }
    return false;
}

bool CDropFile::Commit()
{
    if (m_nFolder == -1)
        return false;
    if (faults::ShouldFail(Operation::Sync, m_strFile)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    std::wstring strFile = Wide(m_strFile);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(strFile.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
        (data.nFileSizeHigh == 0 && data.nFileSizeLow == 0))
        return false;
    // The writer may have given the file security of its own: the file that takes the name is the
    // user's alone, protected from what the target's folder hands down, and on disk before it does.
    COwnerOnlySecurity security;
    if (security.Acl() == nullptr ||
        ::SetNamedSecurityInfoW(&strFile[0], SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                security.Acl(), nullptr) != ERROR_SUCCESS)
        return false;
    {
        CHandle file(::CreateFileW(strFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!file.IsValid() || ::GetFileType(file.Get()) != FILE_TYPE_DISK ||
            (faults::SyncsEnabled() && !::FlushFileBuffers(file.Get())))
            return false;
    }
    if (faults::ShouldFail(Operation::Rename, m_strTarget)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // Replaces whatever entry has the target's name, a link as a link.
    const std::wstring strTarget = Wide(m_strTarget);
    if (!::MoveFileExW(strFile.c_str(), strTarget.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return false;
    SyncFolderAfterMove(strTarget);
    Discard();
    return true;
}

void CDropFile::Discard()
{
    if (m_nFolder != -1) {
        // The entry of the file's name, a link as a link; a folder that holds anything else stays.
        RemoveOwnEntry(Wide(m_strFile));
        ::CloseHandle(reinterpret_cast<HANDLE>(m_nFolder));
        ::RemoveDirectoryW(Wide(m_strFolder).c_str());
    }
    m_nFolder = -1;
    m_strName.clear();
    m_strTarget.clear();
    m_strFolder.clear();
    m_strFile.clear();
}

bool MayReplaceFile(const std::string& strPath)
{
    const std::wstring strTarget = FollowLinks(FullPath(Wide(strPath)));
    const DWORD dwAttributes = ::GetFileAttributesW(strTarget.c_str());
    return dwAttributes != INVALID_FILE_ATTRIBUTES && !IsRefusedTarget(dwAttributes, NameRule::FollowLinks) &&
           GetFileKind(strPath) == FileKind::Regular;
}

bool TakeReplacedFilePermissions(std::FILE* pFile, const std::string& strOf)
{
    if (faults::ShouldFail(Operation::Permissions)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return pFile != nullptr && GetFileKind(strOf) == FileKind::Regular;
}

bool WriteFileReplacing(const std::string& strPath, const std::string& strBytes, NameRule rule)
{
    CReplacement replacement;
    if (!replacement.Begin(strPath, rule, std::wstring()))
        return false;
    if (!strBytes.empty() && !WriteChunk(strBytes, replacement.File()))
        return false;
    return replacement.Commit();
}

bool CopyFileReplacing(const std::string& strFrom, const std::string& strTo, NameRule rule)
{
    if (faults::ShouldFail(Operation::Copy, strTo)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (GetFileKind(strFrom) != FileKind::Regular)
        return false;
    FilePtr pFrom(::_wfsopen(Wide(strFrom).c_str(), L"rb", _SH_DENYWR));
    if (!pFrom)
        return false;
    CReplacement replacement;
    if (!replacement.Begin(strTo, rule, FullPath(Wide(strFrom))))
        return false;
    if (!CopyChunks(pFrom.get(), replacement.File()))
        return false;
    return replacement.Commit();
}

namespace staging {

namespace {

// The content goes to disk before the name moves: write-through covers the move, not the data.
bool FlushByName(const std::wstring& strPath)
{
    CHandle file(::CreateFileW(strPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return file.IsValid() && ::GetFileType(file.Get()) == FILE_TYPE_DISK &&
           (!faults::SyncsEnabled() || ::FlushFileBuffers(file.Get()));
}

// Windows cannot be asked to start writing a file without waiting for it: each sync does it all.
// NTFS keeps folder entries in its log, which every move is written through, so a folder's sync
// (SyncFolders) has nothing to wait for; the folders are named all the same, so that the test seam
// sees a commit's folder syncs as on POSIX.
class CStagedFile : public CStep {
public:
    explicit CStagedFile(std::unique_ptr<CReplacement> pReplacement) : m_pReplacement(std::move(pReplacement)) {}

    std::FILE* File() const override { return m_pReplacement->File(); }
    void StartWriteback() override {}
    bool Sync() override { return m_pReplacement->SyncAndClose(); }
    bool Move() override { return m_pReplacement->Move(); }
    std::string Folder() const override { return FolderOf(m_pReplacement->Target()); }

private:
    std::unique_ptr<CReplacement> m_pReplacement;
};

class CStagedMove : public CStep {
public:
    CStagedMove(const std::string& strFrom, const std::string& strTo, bool bSync)
        : m_strFrom(FullPath(Wide(strFrom))), m_strTo(FullPath(Wide(strTo))), m_bSync(bSync)
    {
    }

    std::FILE* File() const override { return nullptr; }
    void StartWriteback() override {}
    bool Sync() override
    {
        if (!m_bSync)
            return true;
        if (ShouldFailOn(Operation::Sync, m_strFrom)) {
            ::SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        return FlushByName(m_strFrom);
    }
    bool Move() override
    {
        if (ShouldFailOn(Operation::Rename, m_strTo)) {
            ::SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        // Write-through: the call returns only when the move is on disk, which is what a folder's
        // sync gives on POSIX.
        return ::MoveFileExW(m_strFrom.c_str(), m_strTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
               0;
    }
    std::string Folder() const override { return FolderOf(m_strTo); }

private:
    const std::wstring m_strFrom;
    const std::wstring m_strTo;
    const bool m_bSync;
};

}  // namespace

std::unique_ptr<CStep> StageFile(const std::string& strTarget, NameRule rule, const std::string& strPermissionsOf)
{
    const std::wstring strSource =
        !strPermissionsOf.empty() && GetFileKind(strPermissionsOf) == FileKind::Regular ? FullPath(Wide(strPermissionsOf))
                                                                                        : std::wstring();
    auto pReplacement = std::make_unique<CReplacement>();
    if (!pReplacement->Begin(strTarget, rule, strSource))
        return nullptr;
    return std::make_unique<CStagedFile>(std::move(pReplacement));
}

std::unique_ptr<CStep> StageMove(const std::string& strFrom, const std::string& strTo, bool bSync)
{
    return std::make_unique<CStagedMove>(strFrom, strTo, bSync);
}

bool SyncFolders(const std::vector<std::string>& aFolders)
{
    bool bSynced = true;
    for (const std::string& strFolder : aFolders) {
        if (faults::ShouldFail(Operation::SyncFolder, strFolder)) {
            ::SetLastError(ERROR_ACCESS_DENIED);
            bSynced = false;
        }
    }
    return bSynced;
}

}  // namespace staging

// NTFS logs a folder's entries with the moves, which are made with write-through; a folder cannot be
// flushed as a file is, so there is nothing more to do.
bool SyncFolder(const std::string& strPath)
{
    if (faults::ShouldFail(Operation::SyncFolder, strPath)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return GetFileKind(strPath) == FileKind::Directory;
}

FileKind GetFileKind(const std::string& strPath)
{
    const std::wstring strWide = Wide(strPath);
    const DWORD dwAttributes = ::GetFileAttributesW(strWide.c_str());
    if (dwAttributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD dwError = ::GetLastError();
        return dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND ? FileKind::Missing
                                                                                   : FileKind::Other;
    }
    if ((dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return FileKind::Directory;
    // A device name ("NUL", "COM1") has attributes too; only a file on a disk is a regular file.
    CHandle file(::CreateFileW(strWide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr));
    if (!file.IsValid())
        return FileKind::Other;
    return ::GetFileType(file.Get()) == FILE_TYPE_DISK ? FileKind::Regular : FileKind::Other;
}

}  // namespace platform
