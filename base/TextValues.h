// Small text rules shared by the project file, the task list and the jobs.
#pragma once

#include <string>

// The display value of a required setting or task field left empty.
extern const char* const kRequiredField;  // "(обязательное поле)"

// The line mark: one CR LF inside a stored multi-line value, and in the comparison form of texts.
constexpr char kLineMark = '\xAE';

// True for the six white-space bytes: TAB, LF, VT, FF, CR and space.
bool IsBlank(char ch);
// Removes white space at both ends (right end first).
std::string Trim(const std::string& strText);
std::string TrimRight(const std::string& strText);
std::string TrimLeft(const std::string& strText);

// Every CR LF becomes the line mark (a lone CR or LF stays), and back.
std::string EncodeLineMarks(const std::string& strText);
std::string DecodeLineMarks(const std::string& strText);

// Decimal text of an integer ("%d").
std::string IntToText(int nValue);
