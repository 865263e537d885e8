// Pure text functions that the module patching rests on, over code page 1251 byte strings.
#pragma once

#include <string>

// The fingerprint of a code block: for each of the 27 characters "абвгдежзиклмнопрстуфцшя()=;" in
// this order, its count in the case-folded text, in decimal, then the length of the text in bytes.
std::string ModuleFingerprint(const std::string& strText);

// The comparison form: trimmed, folded to lower case, every CR LF made the line mark 0xAE, every
// tab and space removed.
std::string NormalizeText(const std::string& strText);

// The white space before the first other byte; empty for an empty or blank text.
std::string LeadingWhitespace(const std::string& strText);
