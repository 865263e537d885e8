// The result file of /Out: the Designer's messages of one run, one line each, CR LF.
//
// Code page 1251 as older platform versions write it; with the environment variable
// ZARNELL_SIM_OUT_UTF8=1 UTF-8 with a byte-order mark, as newer ones do. In that form the mark is
// written as soon as the file is opened, so a run without messages leaves the three bytes of the
// mark alone. Without /Out the messages go to standard error.
#pragma once

#include <string>

#include "platform/Platform.h"

namespace designersim {

// The setting of ZARNELL_SIM_OUT_UTF8: "1" switches UTF-8 on, anything else (or none) leaves 1251.
bool ResultFileInUtf8();

class CResultFile {
public:
    CResultFile() = default;
    CResultFile(const CResultFile&) = delete;
    CResultFile& operator=(const CResultFile&) = delete;

    // Creates the file (emptying an existing one unless bAppend, the -NoTruncate of the platform).
    // False when it cannot be created; the lines then go to standard error.
    bool Open(const std::string& strPath, bool bAppend, bool bUtf8);

    // Writes one message line (code page 1251, no line end) and pushes it to the disk at once, so
    // what was written survives however the run ends.
    void WriteLine(const std::string& strLine);

    // False after a write failed.
    bool IsWritten() const { return m_bWritten; }

private:
    platform::FilePtr m_pFile;
    bool m_bUtf8 = false;
    bool m_bWritten = true;
};

}  // namespace designersim
