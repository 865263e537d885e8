// The run log "Zarnell.txt" of one pipeline run.
#pragma once

#include <string>

#include "platform/Platform.h"

class RunLog {
public:
    // Creates the file, or empties it, and opens it for writing with no sharing. False on failure.
    bool Open(const std::string& strFileName);
    // Appends the bytes unchanged except that every LF is written as CR LF. Nothing when closed.
    void Write(const std::string& strText);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }
    // Everything written since the last Open, with LF line ends (the run's report quotes it).
    const std::string& Written() const { return m_strWritten; }

private:
    platform::FilePtr m_file;
    std::string m_strWritten;
};
