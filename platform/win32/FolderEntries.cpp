// Folders read and emptied entry by entry, and the program a bare name starts.
#include "platform/win32/WindowsApi.h"

#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/Platform.h"
#include "platform/win32/Handle.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

bool EndsInSeparator(const std::wstring& strPath)
{
    return !strPath.empty() && (strPath.back() == L'\\' || strPath.back() == L'/' || strPath.back() == L':');
}

// The folder's path ready for a name: "C:" stays as it is, it names the drive's current directory.
std::wstring FolderPrefix(const std::wstring& strFolder)
{
    // An empty folder would become "\", the root of the current drive, so callers rule out an
    // empty path first.
    return EndsInSeparator(strFolder) ? strFolder : strFolder + L'\\';
}

std::wstring WideOfUtf8(const std::string& strUtf8)
{
    // wchar_t holds one UTF-16 unit on Windows, so the units are copied one to one, surrogate
    // pairs included.
    const std::u16string strUtf16 = Utf8ToUtf16(strUtf8);
    return std::wstring(strUtf16.begin(), strUtf16.end());
}

// A text the system writes into a buffer and whose size it tells when the buffer is short.
template <typename Fill>
std::wstring SystemText(Fill fill)
{
    std::wstring strBuffer(MAX_PATH, L'\0');
    // The buffer starts at 260 characters and at least doubles on each retry, so the eighth try
    // has 33280 or more. The limit ends the loop if the text keeps outgrowing the buffer.
    for (int nTry = 0; nTry < 8; ++nTry) {
        const DWORD dwLength = fill(&strBuffer[0], static_cast<DWORD>(strBuffer.size()));
        if (dwLength == 0)
            return std::wstring();
        if (dwLength < strBuffer.size()) {
            strBuffer.resize(dwLength);
            return strBuffer;
        }
        // GetModuleFileNameW reports a cut-off path by returning just the buffer size, so growing
        // to the returned length alone would gain almost nothing. A result of 260 gives 520 by
        // doubling; a reported need of 1000 gives 1001.
        strBuffer.assign(strBuffer.size() * 2 > dwLength ? strBuffer.size() * 2 : dwLength + 1, L'\0');
    }
    return std::wstring();
}

std::wstring FolderOfThisProgram()
{
    const std::wstring strProgram =
        SystemText([](wchar_t* pBuffer, DWORD dwSize) { return ::GetModuleFileNameW(nullptr, pBuffer, dwSize); });
    const std::size_t nSeparator = strProgram.find_last_of(L"\\/");
    return nSeparator == std::wstring::npos ? std::wstring() : strProgram.substr(0, nSeparator);
}

// FindFirstFileW and FindNextFileW, or, through the test seam, calls that fail as real ones do.
HANDLE FindFirstEntry(const std::wstring& strPattern, WIN32_FIND_DATAW& data)
{
    if (faults::ShouldFail(Operation::ReadFolder)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return ::FindFirstFileW(strPattern.c_str(), &data);
}

bool FindNextEntry(HANDLE hFind, WIN32_FIND_DATAW& data)
{
    // The error set here differs from ERROR_NO_MORE_FILES, by which ReadEntries tells a broken
    // listing from a finished one.
    if (faults::ShouldFail(Operation::ReadFolder)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return ::FindNextFileW(hFind, &data) != FALSE;
}

}  // namespace

CFolder::~CFolder() = default;

// Keeps the path and no handle, so the folder is looked up anew by each later call. The old path
// is cleared first: after a failed Open the object has no folder, and ReadEntries and DeleteEntry
// return false.
bool CFolder::Open(const std::string& strPath)
{
    m_strPath.clear();
    if (strPath.empty())
        return false;
    const DWORD dwAttributes = ::GetFileAttributesW(Wide(strPath).c_str());
    if (dwAttributes == INVALID_FILE_ATTRIBUTES || (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return false;
    m_strPath = strPath;
    return true;
}

// Replaces the contents of entries with the matches. False means the listing could not start or
// broke off; entries may then hold the part read so far.
bool CFolder::ReadEntries(const std::string& strMask, std::vector<FolderEntry>& entries) const
{
    entries.clear();
    if (m_strPath.empty())
        return false;
    // Every entry, matched by our own rule: the system's match would take in short 8.3 names too.
    WIN32_FIND_DATAW data{};
    CFindHandle find(FindFirstEntry(FolderPrefix(Wide(m_strPath)) + L"*", data));
    // ERROR_FILE_NOT_FOUND means that the folder has no entries at all, which is a successful
    // empty listing.
    if (!find.IsValid())
        return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        const std::wstring strWide = data.cFileName;
        if (strWide == L"." || strWide == L"..")
            continue;
        const std::string strName = Narrow(strWide);
        if (!MatchesMask(strName, strMask))
            continue;
        FileKind kind = FileKind::Regular;
        // Tested before the folder attribute, because a junction or a folder link carries both and
        // must come out as Other, not as Directory.
        if ((data.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0)
            kind = FileKind::Other;
        else if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            kind = FileKind::Directory;
        // The mask is matched against the narrow name, while the UTF-8 form keeps characters the
        // code page lacks. DeleteEntry builds its path from the exact name for that reason.
        entries.push_back({strName, Utf16ToUtf8(std::u16string(strWide.begin(), strWide.end())), kind});
    } while (FindNextEntry(find.Get(), data));
    return ::GetLastError() == ERROR_NO_MORE_FILES;
}

bool CFolder::DeleteEntry(const FolderEntry& entry) const
{
    if (faults::ShouldFail(Operation::Delete)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (m_strPath.empty() || entry.strExactName.empty())
        return false;
    // DeleteFileW does not remove folders, so an entry of kind Directory fails here.
    return ::DeleteFileW((FolderPrefix(Wide(m_strPath)) + WideOfUtf8(entry.strExactName)).c_str()) != FALSE;
}

// Returns the path of the first folder's match, or an empty string if none has the file. A name
// with a separator or a colon is refused, since it already says where to look.
std::string FindProgramOnSearchPath(const std::string& strProgram)
{
    if (strProgram.empty() || strProgram.find_first_of("\\/:") != std::string::npos)
        return std::string();
    std::wstring strName = Wide(strProgram);
    // "tool" becomes "tool.exe", while "tool.com" stays as it is: a dot anywhere in the name stops
    // the extension from being added.
    if (strName.find(L'.') == std::wstring::npos)
        strName += L".exe";

    // The order of the pushes is the order of the search, so moving one can change which program a
    // bare name finds. PATH comes last.
    std::vector<std::wstring> folders;
    folders.push_back(FolderOfThisProgram());
    folders.push_back(
        SystemText([](wchar_t* pBuffer, DWORD dwSize) { return ::GetCurrentDirectoryW(dwSize, pBuffer); }));
    folders.push_back(
        SystemText([](wchar_t* pBuffer, DWORD dwSize) { return ::GetSystemDirectoryW(pBuffer, dwSize); }));
    const std::wstring strWindows =
        SystemText([](wchar_t* pBuffer, DWORD dwSize) { return ::GetWindowsDirectoryW(pBuffer, dwSize); });
    if (!strWindows.empty()) {
        folders.push_back(FolderPrefix(strWindows) + L"System");
        folders.push_back(strWindows);
    }
    const std::wstring strPath = SystemText(
        [](wchar_t* pBuffer, DWORD dwSize) { return ::GetEnvironmentVariableW(L"PATH", pBuffer, dwSize); });
    // For "A;B" the starts are 0 and 2, then 4 ends the loop. An empty or unset PATH gives one
    // empty folder, which the search below skips, as it does the gap in "A;;B".
    for (std::size_t nStart = 0; nStart <= strPath.size();) {
        std::size_t nEnd = strPath.find(L';', nStart);
        if (nEnd == std::wstring::npos)
            nEnd = strPath.size();
        std::wstring strFolder = strPath.substr(nStart, nEnd - nStart);
        // Quotes around a PATH folder are not part of its name and would make the lookup fail.
        if (strFolder.size() >= 2 && strFolder.front() == L'"' && strFolder.back() == L'"')
            strFolder = strFolder.substr(1, strFolder.size() - 2);
        folders.push_back(strFolder);
        nStart = nEnd + 1;
    }

    for (const std::wstring& strFolder : folders) {
        if (strFolder.empty())
            continue;
        const std::wstring strCandidate = FolderPrefix(strFolder) + strName;
        const DWORD dwAttributes = ::GetFileAttributesW(strCandidate.c_str());
        // A folder that bears the program's name is passed over, and the search goes on.
        if (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            return Narrow(strCandidate);
    }
    return std::string();
}

}  // namespace platform
