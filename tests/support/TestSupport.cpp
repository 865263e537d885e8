#include "tests/support/TestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/Platform.h"

namespace testsupport {

namespace {

std::filesystem::path NativePath(const std::string& strCp1251)
{
    std::string strUtf8 = platform::Cp1251ToUtf8(strCp1251);
#ifndef _WIN32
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
    std::error_code error;
    std::filesystem::remove_all(NativePath(m_strPath), error);
}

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
    platform::SetCurrentDirectory(m_strPrevious);
}

std::vector<std::string> CCurrentUtf8Dir::Entries() const
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(m_path, error))
        names.push_back(entry.path().filename().u8string());
    std::sort(names.begin(), names.end());
    return names;
}

CCurrentDir::CCurrentDir(const std::string& strPath) : m_strPrevious(platform::GetCurrentDirectory())
{
    EXPECT_TRUE(platform::SetCurrentDirectory(strPath)) << Utf8(strPath);
}

CCurrentDir::~CCurrentDir()
{
    platform::SetCurrentDirectory(m_strPrevious);
}

std::string ReadBytes(const std::string& strPath)
{
    std::string strBytes;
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

void HeadlessTest::SetUp()
{
    SetUi(&m_ui);
    platform::faults::Reset();
    platform::faults::SetPausesEnabled(false);
}

void HeadlessTest::TearDown()
{
    platform::faults::Reset();
    platform::faults::SetPausesEnabled(true);
    SetUi(nullptr);
}

}  // namespace testsupport
