// Helpers shared by the tests: temporary folders, file bytes, the headless services.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ui/headless/HeadlessUi.h"

namespace testsupport {

// A fresh, empty folder below the current directory, removed with everything in it at the end.
// Its path is absolute and in code page 1251, like every path of the program.
class CTempDir {
public:
    explicit CTempDir(const std::string& strName = "t");
    ~CTempDir();
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    const std::string& Path() const { return m_strPath; }
    // Path + the separator of the platform's paths ("\" is understood on both) + name.
    std::string File(const std::string& strName) const { return m_strPath + "\\" + strName; }

private:
    std::string m_strPath;
};

// Makes a new folder inside strParent current for a scope and returns to the previous one. Its name
// is UTF-8, so it may hold letters that code page 1251 lacks and the program's texts cannot name.
class CCurrentUtf8Dir {
public:
    CCurrentUtf8Dir(const std::string& strParent, const std::string& strUtf8Name);
    ~CCurrentUtf8Dir();
    CCurrentUtf8Dir(const CCurrentUtf8Dir&) = delete;
    CCurrentUtf8Dir& operator=(const CCurrentUtf8Dir&) = delete;

    // The names inside the folder, UTF-8, sorted.
    std::vector<std::string> Entries() const;

private:
    std::string m_strPrevious;
    std::filesystem::path m_path;
};

// Makes a folder current for a scope and returns to the previous one.
class CCurrentDir {
public:
    explicit CCurrentDir(const std::string& strPath);
    ~CCurrentDir();
    CCurrentDir(const CCurrentDir&) = delete;
    CCurrentDir& operator=(const CCurrentDir&) = delete;

private:
    std::string m_strPrevious;
};

// Sets an environment variable of this process (and so of the programs it starts) for a scope,
// and gives back the value it had, or its absence. Values are code page 1251 texts.
class CScopedVariable {
public:
    CScopedVariable(const std::string& strName, const std::string& strValue);
    ~CScopedVariable();
    CScopedVariable(const CScopedVariable&) = delete;
    CScopedVariable& operator=(const CScopedVariable&) = delete;

    // Takes the variable away for the rest of the scope.
    void Unset();

private:
    std::string m_strName;
    bool m_bHad = false;
    std::string m_strOld;
};

// Whole files by 1251 path. ReadBytes of a missing file gives "<missing>".
std::string ReadBytes(const std::string& strPath);
void WriteBytes(const std::string& strPath, const std::string& strBytes);
bool Exists(const std::string& strPath);
// The names platform::FindFiles gives for a mask, sorted, so that a comparison with what a folder
// should hold shows a leftover file wherever the system lists it.
std::vector<std::string> SortedFileNames(const std::string& strMask);
// Removes a file that may not be there, such as what an earlier case of a table left: true when no
// file of that name is left, so a case that needs it gone can assert that.
[[nodiscard]] bool RemoveIfThere(const std::string& strPath);

// A path the build system knows (a Linux path in UTF-8) as the program under test sees it: in the
// Windows build run under Wine, the Linux root is drive Z: and the separator a backslash.
std::string BuildPath(const std::string& strUtf8Path);

// A 1251 text as UTF-8, for readable failure messages.
std::string Utf8(const std::string& strCp1251);

// Points the system's temporary folder (POSIX TMPDIR; Windows TMP and TEMP) of this process and the
// programs it starts at "tmp-system" below the directory the test program started in, and Zarnell's
// state folder (ZARNELL_STATE_DIR) at "state" there, once per process: what the program keeps there
// (the locks between runs, the records of server infobases) stays in the build as well.
void KeepSystemTemporaryFolderInBuild();

// Installs a headless UI for the test and switches the pauses off; both are undone afterwards.
class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    CHeadlessUi m_ui;
};

}  // namespace testsupport
