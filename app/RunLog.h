// The run log "Zarnell.txt" of one pipeline run.
#pragma once

#include <string>

#include "platform/Platform.h"
#include "project/ProjectSettings.h"

class RunLog {
public:
    // Creates the file, or empties it, and opens it for writing with no sharing. False on failure.
    [[nodiscard]] bool Open(const std::string& strFileName);
    // Appends the bytes unchanged except that every LF is written as CR LF. Nothing when closed.
    // With the echo on, the same text also goes to standard output at once (UTF-8, LF line ends).
    void Write(const std::string& strText);
    // The echo of an unattended run that a CI server or a scheduler watches: what the log gets, as
    // it gets it, shown there while the run goes on, not only in the file when it has ended.
    void SetEcho(bool bEcho) { m_bEcho = bEcho; }
    void Close();
    bool IsOpen() const { return m_file != nullptr; }
    // Everything written since the last Open, with LF line ends (the run's report quotes it).
    const std::string& Written() const { return m_strWritten; }

private:
    platform::FilePtr m_file;
    std::string m_strWritten;
    bool m_bEcho = false;
};

// The log's header line that names the configuration extension a run works on; empty for a run on
// the configuration itself, so that its log stays as it always was.
std::string RunTargetLine(const ProjectSettings& settings);
