// Golden files: the exact bytes a test expects, kept as a file under its folder's data/ (for example
// tests/project/data/new-project.ini), and one comparison that shows where two byte strings part.
//
// A golden file may hold placeholders "{{NAME}}" for what differs from machine to machine (a
// folder, the date of a marker line); the test gives their values. In a UTF-16 golden file the
// placeholder is written in UTF-16 too, and its value (given in 1251) is put in as UTF-16.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// How a golden file's bytes are read for placeholders and shown in a difference.
enum class GoldenForm {
    Bytes,    // a byte text: 1251, OEM 866 or UTF-8, lines end at LF
    Utf16Le,  // UTF-16 little-endian, lines end at the unit LF
    Utf16Be,  // UTF-16 big-endian
};

// Placeholder names (without the braces) and their values.
using GoldenValues = std::vector<std::pair<std::string, std::string>>;

// The bytes of tests/<strName> (for example "project/data/new-project.ini") with every
// placeholder replaced. A missing file or a value whose placeholder the file lacks fails the test
// that asked for it.
std::string GoldenBytes(const std::string& strName, const GoldenValues& values = {},
                        GoldenForm form = GoldenForm::Bytes);

// Success when strActual is byte for byte strExpected; otherwise the first differing line of both
// sides, a few lines around it, with CR, LF and every byte outside printable ASCII made visible.
::testing::AssertionResult SameBytes(const std::string& strActual, const std::string& strExpected,
                                     GoldenForm form = GoldenForm::Bytes);

// SameBytes against the golden file tests/<strName>, naming the file on failure.
::testing::AssertionResult MatchesGolden(const std::string& strActual, const std::string& strName,
                                         const GoldenValues& values = {}, GoldenForm form = GoldenForm::Bytes);

}  // namespace testsupport
