#include "tests/support/TestSupport.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/Platform.h"

#ifdef _WIN32
// The system's environment calls, without the macros that would rename the platform's functions.
#include "platform/win32/WindowsApi.h"
#endif

namespace testsupport {

namespace {

std::filesystem::path NativePath(const std::string& strCp1251)
{
    std::string strUtf8 = platform::Cp1251ToUtf8(strCp1251);
#ifndef _WIN32
    // On POSIX a backslash is an ordinary character of a file name, so "a\b" would name one entry
    // instead of b inside a.
    for (char& ch : strUtf8) {
        if (ch == '\\')
            ch = '/';
    }
#endif
    return std::filesystem::u8path(strUtf8);
}

}  // namespace

CTempDir::CTempDir(const std::string& strName)
{
    // The serial number keeps folders of one process apart even within the same clock tick; the
    // clock part tells separate runs apart.
    static std::atomic<unsigned> s_nSerial{0};
    const auto nNow = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::string strBase = platform::GetCurrentDirectory() + "\\tmp-" + strName + "-" +
                                std::to_string(nNow % 100000000) + "-" + std::to_string(s_nSerial++);
    std::error_code error;
    std::filesystem::create_directories(NativePath(strBase), error);
    EXPECT_FALSE(error) << "cannot create " << Utf8(strBase);
    m_strPath = strBase;
}

CTempDir::~CTempDir()
{
    // The error is dropped: a destructor must not throw, and a folder that cannot be removed does
    // not fail the test.
    std::error_code error;
    std::filesystem::remove_all(NativePath(m_strPath), error);
}

// The parent comes in 1251 but the name in UTF-8, so the folder's name may hold characters that
// 1251 lacks. The previous directory is read before the body changes it.
CCurrentUtf8Dir::CCurrentUtf8Dir(const std::string& strParent, const std::string& strUtf8Name)
    : m_strPrevious(platform::GetCurrentDirectory()), m_path(NativePath(strParent) / std::filesystem::u8path(strUtf8Name))
{
    std::error_code error;
    std::filesystem::create_directory(m_path, error);
    EXPECT_FALSE(error) << "cannot create " << m_path.u8string();
    std::filesystem::current_path(m_path, error);
    EXPECT_FALSE(error) << "cannot enter " << m_path.u8string();
}

CCurrentUtf8Dir::~CCurrentUtf8Dir()
{
    // The tests after this one would run in the wrong folder.
    EXPECT_TRUE(platform::SetCurrentDirectory(m_strPrevious)) << Utf8(m_strPrevious);
}

std::vector<std::string> CCurrentUtf8Dir::Entries() const
{
    std::vector<std::string> names;
    std::error_code error;
    // If the folder cannot be read, the loop has no entries and the list is empty.
    for (const auto& entry : std::filesystem::directory_iterator(m_path, error))
        names.push_back(entry.path().filename().u8string());
    // The iterator promises no order, so sorting lets a test compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

CCurrentDir::CCurrentDir(const std::string& strPath) : m_strPrevious(platform::GetCurrentDirectory())
{
    EXPECT_TRUE(platform::SetCurrentDirectory(strPath)) << Utf8(strPath);
}

CCurrentDir::~CCurrentDir()
{
    // The tests after this one would run in the wrong folder.
    EXPECT_TRUE(platform::SetCurrentDirectory(m_strPrevious)) << Utf8(m_strPrevious);
}

namespace {

// The environment in the system's own form: UTF-16 on Windows, bytes on POSIX, so that an old value
// is given back exactly. m_strOld holds it as UTF-8 on Windows, as the bytes on POSIX.
void SetNativeVariable(const std::string& strName, const std::string& strNativeValue, bool bSet)
{
#ifdef _WIN32
    // The system's own call: the run time's _wputenv removes a variable given an empty value, and an
    // empty variable is a case of its own (an empty password).
    const std::u16string strWideName = platform::Cp1251ToUtf16(strName);
    const std::u16string strWideValue = platform::Utf8ToUtf16(strNativeValue);
    const std::wstring strNameW(strWideName.begin(), strWideName.end());
    const std::wstring strValueW(strWideValue.begin(), strWideValue.end());
    ::SetEnvironmentVariableW(strNameW.c_str(), bSet ? strValueW.c_str() : nullptr);
#else
    if (bSet)
        setenv(strName.c_str(), strNativeValue.c_str(), 1);
    else
        unsetenv(strName.c_str());
#endif
}

}  // namespace

CScopedVariable::CScopedVariable(const std::string& strName, const std::string& strValue) : m_strName(strName)
{
#ifdef _WIN32
    // The system's copy, which the program reads and its children inherit.
    const std::u16string strWideName = platform::Cp1251ToUtf16(strName);
    const std::wstring strNameW(strWideName.begin(), strWideName.end());
    const DWORD dwSize = ::GetEnvironmentVariableW(strNameW.c_str(), nullptr, 0);
    m_bHad = dwSize != 0;
    if (m_bHad) {
        std::wstring strOld(dwSize, L'\0');
        strOld.resize(::GetEnvironmentVariableW(strNameW.c_str(), &strOld[0], dwSize));
        m_strOld = platform::Utf16ToUtf8(std::u16string(strOld.begin(), strOld.end()));
    }
#else
    const char* pszOld = std::getenv(strName.c_str());
    m_bHad = pszOld != nullptr;
    if (m_bHad)
        m_strOld = pszOld;
#endif
    SetNativeVariable(m_strName, platform::Cp1251ToUtf8(strValue), true);
}

CScopedVariable::~CScopedVariable()
{
    SetNativeVariable(m_strName, m_strOld, m_bHad);
}

void CScopedVariable::Unset()
{
    // The saved value is untouched, so the destructor still restores what was there before the
    // constructor.
    SetNativeVariable(m_strName, std::string(), false);
}

std::string ReadBytes(const std::string& strPath)
{
    std::string strBytes;
    // No failure is recorded; the marker shows up in the caller's comparison instead.
    if (!platform::ReadWholeFile(strPath, strBytes))
        return "<missing>";
    return strBytes;
}

void WriteBytes(const std::string& strPath, const std::string& strBytes)
{
    EXPECT_TRUE(platform::WriteWholeFile(strPath, strBytes)) << Utf8(strPath);
}

bool Exists(const std::string& strPath)
{
    return platform::FileExists(strPath);
}

std::vector<std::string> SortedFileNames(const std::string& strMask)
{
    std::vector<std::string> names = platform::FindFiles(strMask);
    std::sort(names.begin(), names.end());
    return names;
}

bool RemoveIfThere(const std::string& strPath)
{
    return platform::DeleteFile(strPath) || !platform::FileExists(strPath);
}

// Turns a UTF-8 path with slashes into the 1251 form the other helpers take. On Windows "/a/b"
// becomes "Z:\a\b"; elsewhere just the encoding changes.
std::string BuildPath(const std::string& strUtf8Path)
{
    std::string strPath = strUtf8Path;
#ifdef _WIN32
    if (!strPath.empty() && strPath[0] == '/')
        strPath = "Z:" + strPath;
    for (char& ch : strPath) {
        if (ch == '/')
            ch = '\\';
    }
#endif
    return platform::Utf8ToCp1251(strPath);
}

std::string Utf8(const std::string& strCp1251)
{
    return platform::Cp1251ToUtf8(strCp1251);
}

namespace {

// The current directory when the test program started (under CTest: the test folder in the
// build), before any test made a folder of its own current.
const std::string g_strStartDir = platform::GetCurrentDirectory();

}  // namespace

void KeepSystemTemporaryFolderInBuild()
{
    static const bool s_bDone = [] {
        const std::string strFolder = g_strStartDir + "\\tmp-system";
        std::error_code error;
        std::filesystem::create_directories(NativePath(strFolder), error);
        EXPECT_FALSE(error) << "cannot create " << Utf8(strFolder);
        // Made by the program itself, owner-only, as it makes its own folder anywhere.
        const std::string strState = g_strStartDir + "\\state";
#ifdef _WIN32
        _putenv_s("TMP", strFolder.c_str());
        _putenv_s("TEMP", strFolder.c_str());
        _putenv_s("ZARNELL_STATE_DIR", strState.c_str());
#else
        setenv("TMPDIR", NativePath(strFolder).string().c_str(), 1);
        setenv("ZARNELL_STATE_DIR", NativePath(strState).string().c_str(), 1);
#endif
        return true;
    }();
    (void)s_bDone;
}

// A fixture that overrides this must call it, or its test runs without m_ui and with whatever
// faults were set earlier.
void HeadlessTest::SetUp()
{
    KeepSystemTemporaryFolderInBuild();
    SetUi(&m_ui);
    platform::faults::Reset();
    platform::faults::SetPausesEnabled(false);
}

// GoogleTest runs this after a failed test body too. The UI pointer has to be cleared because m_ui
// is destroyed with the fixture.
void HeadlessTest::TearDown()
{
    platform::faults::Reset();
    platform::faults::SetPausesEnabled(true);
    SetUi(nullptr);
}

}  // namespace testsupport
