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
#include "platform/Platform.h"
#include "platform/StagedStep.h"
#include "platform/win32/Handle.h"
#include "platform/win32/OwnEntry.h"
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

// A DACL that lets only the current user at the file: the temporary file is the user's alone until
// it takes the target's security (ReplaceFileW) or the folder's inherited one (a new file).
class COwnerOnlySecurity {
public:
    COwnerOnlySecurity()
    {
        CHandle token;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Receive()))
            return;
        DWORD dwSize = 0;
        ::GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &dwSize);
        if (dwSize == 0)
            return;
        m_user.resize(dwSize);
        if (!::GetTokenInformation(token.Get(), TokenUser, m_user.data(), dwSize, &dwSize))
            return;
        PSID pSid = reinterpret_cast<TOKEN_USER*>(m_user.data())->User.Sid;
        const DWORD dwAclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(pSid);
        m_acl.resize(dwAclSize);
        PACL pAcl = reinterpret_cast<PACL>(m_acl.data());
        if (!::InitializeAcl(pAcl, dwAclSize, ACL_REVISION) ||
            !::AddAccessAllowedAce(pAcl, ACL_REVISION, FILE_ALL_ACCESS, pSid) ||
            !::InitializeSecurityDescriptor(&m_descriptor, SECURITY_DESCRIPTOR_REVISION) ||
            !::SetSecurityDescriptorDacl(&m_descriptor, TRUE, pAcl, FALSE) ||
            !::SetSecurityDescriptorControl(&m_descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
            return;
        m_attributes.nLength = sizeof m_attributes;
        m_attributes.lpSecurityDescriptor = &m_descriptor;
        m_attributes.bInheritHandle = FALSE;
        m_bValid = true;
    }

    // Null when the user could not be told: the file then gets the folder's security from the start.
    SECURITY_ATTRIBUTES* Attributes() { return m_bValid ? &m_attributes : nullptr; }

private:
    std::vector<unsigned char> m_user;
    std::vector<unsigned char> m_acl;
    SECURITY_DESCRIPTOR m_descriptor{};
    SECURITY_ATTRIBUTES m_attributes{};
    bool m_bValid = false;
};

constexpr int kTemporaryNames = 100;

std::wstring TemporaryName(const std::wstring& strTarget, int nTry)
{
    return strTarget + L".tmp" + (nTry == 0 ? std::wstring() : std::to_wstring(nTry));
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
            // The user's read-only file is not to be replaced; neither is a folder of any name.
            const DWORD dwRefused =
                rule == NameRule::FollowLinks ? FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_DIRECTORY;
            if ((dwAttributes & dwRefused) != 0) {
                ::SetLastError(ERROR_ACCESS_DENIED);
                return false;
            }
            m_bExists = true;
        } else {
            const DWORD dwError = ::GetLastError();
            if (dwError != ERROR_FILE_NOT_FOUND)
                return false;
        }
        if (faults::ShouldFail(Operation::Create)) {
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
        const bool bFlushed = SyncFile(m_pFile);
        std::FILE* pFile = m_pFile;
        m_pFile = nullptr;
        return CloseFile(pFile) && bFlushed;
    }

    bool Commit() { return SyncAndClose() && Move(); }

    const std::wstring& Target() const { return m_strTarget; }

    // Gives the synced file the target's name.
    bool Move()
    {
        if (faults::ShouldFail(Operation::Rename)) {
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
    if (faults::ShouldFail(Operation::Sync)) {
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
    if (faults::ShouldFail(Operation::Rename))
        return false;
    // Write-through: the call returns only when the moved file is on disk, not in the cache.
    return ::MoveFileExW(strWideFrom.c_str(), Wide(strTo).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
           0;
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
    if (faults::ShouldFail(Operation::Copy)) {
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
// NTFS keeps folder entries in its log, which every move is written through, so no folder is
// synced either.
class CStagedFile : public CStep {
public:
    explicit CStagedFile(std::unique_ptr<CReplacement> pReplacement) : m_pReplacement(std::move(pReplacement)) {}

    std::FILE* File() const override { return m_pReplacement->File(); }
    void StartWriteback() override {}
    bool Sync() override { return m_pReplacement->SyncAndClose(); }
    bool Move() override { return m_pReplacement->Move(); }
    std::string Folder() const override { return std::string(); }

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
        if (faults::ShouldFail(Operation::Sync)) {
            ::SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        return FlushByName(m_strFrom);
    }
    bool Move() override
    {
        if (faults::ShouldFail(Operation::Rename)) {
            ::SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        // Write-through: the call returns only when the move is on disk, which is what a folder's
        // sync gives on POSIX.
        return ::MoveFileExW(m_strFrom.c_str(), m_strTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
               0;
    }
    std::string Folder() const override { return std::string(); }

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

void SyncFolders(const std::vector<std::string>&) {}

}  // namespace staging

// NTFS logs a folder's entries with the moves, which are made with write-through; a folder cannot be
// flushed as a file is, so there is nothing more to do.
bool SyncFolder(const std::string& strPath)
{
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
