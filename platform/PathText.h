// The text rules of paths: which characters separate names, the folder and the last name of a path,
// whether a name stands on its own. Every layer asks these; none looks at a file.
//
// Portable: text only. Paths are code page 1251 texts as the program holds them, joined with "\"
// on both systems.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Which characters a rule takes as separators.
enum class PathSeparators {
    // "\" and "/" on both systems: Windows' own file functions take either, and the POSIX layer
    // reads every "\" as "/". The rule of every name the program looks up or compares.
    Any,
    // The "\" of the program's own joins, and "/" only where it is the separator of the system's
    // own paths (POSIX, platform::SlashBeginsAbsolutePaths). On Windows a path handed to the Designer
    // keeps the backslash rule exactly: its folder is what stands before the last "\".
    ProgramAndSystem,
};

bool IsPathSeparator(char ch, PathSeparators rule = PathSeparators::Any);

// Where the last name of a path begins: after its last separator, 0 when it has none. A path that
// ends in a separator has an empty last name.
std::size_t LastNameStart(const std::string& strPath);

// The last name of a path ("Модуль.txt" of "D:\dump\Модуль.txt"); the path itself when it has no
// separator.
std::string LastNameOfPath(const std::string& strPath);

// The folder of a file: the path before its last separator, without that separator; empty when it
// has none (also for a file right below a root, "\1Cv8.1CD").
std::string FolderOfPath(const std::string& strPath, PathSeparators rule = PathSeparators::Any);

// True when a name stands on its own rather than below a folder it is joined to: it begins with a
// separator, or with a drive ("C:"). The same on both systems, since a setting may have been written
// on either.
bool IsAbsolutePath(const std::string& strName);

}  // namespace platform
