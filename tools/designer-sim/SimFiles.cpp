/*
 * Reads and writes the files an infobase run works with, and turns module and list text between
 * encodings. Loading goes in two stages: the bytes are read first, so a missing or unreadable file
 * is told apart from one whose content does not parse. Saving runs the other way, from serialized
 * bytes through one shared routine that fills a neighbouring file and then swaps it in; dumps take
 * a separate platform call. Module text is held as UTF-8 with CR LF line ends, whereas line lists
 * come out in code page 1251.
 */
#include "tools/designer-sim/SimFiles.h"

#include "platform/Codepage.h"
#include "platform/PathText.h"
#include "platform/Platform.h"
#include "tools/designer-sim/SimFormat.h"

namespace designersim {

const char kInfobaseFileName[] = "1Cv8.1CD";

namespace {

const char kUtf8Mark[] = "\xEF\xBB\xBF";

std::string WithoutTrailingSeparators(std::string strPath)
{
    // A separator after a colon stays, because "C:\" is the root while "C:" means the drive's
    // current folder. A lone "\" stays too, through the size test.
    while (strPath.size() > 1 && platform::IsPathSeparator(strPath.back()) && strPath[strPath.size() - 2] != ':')
        strPath.pop_back();
    return strPath;
}

bool SaveBytes(const std::string& strFile, const std::string& strBytes)
{
    const std::string strTemporary = strFile + ".new";
    // The swap is tried only after the whole content has been written, so a failed write never
    // reaches the target's name.
    if (!platform::WriteWholeFile(strTemporary, strBytes) || !platform::ReplaceExistingFile(strTemporary, strFile)) {
        // The failure is reported; the leftover is the stand-in's own.
        static_cast<void>(platform::DeleteFile(strTemporary));
        return false;
    }
    return true;
}

std::string Utf16ToUtf8(const std::string& strBytes, bool bBigEndian)
{
    std::u16string strWide;
    // Starts at 2 to skip the byte order mark, which the caller must already have matched. An odd
    // last byte is dropped. Little-endian 1F 04 gives 0x041F.
    for (std::size_t i = 2; i + 1 < strBytes.size(); i += 2) {
        const unsigned char chFirst = static_cast<unsigned char>(strBytes[i]);
        const unsigned char chSecond = static_cast<unsigned char>(strBytes[i + 1]);
        strWide += bBigEndian ? static_cast<char16_t>(chFirst << 8 | chSecond)
                              : static_cast<char16_t>(chSecond << 8 | chFirst);
    }
    return platform::Utf16ToUtf8(strWide);
}

std::string WithCrLf(const std::string& strText)
{
    std::string strOut;
    strOut.reserve(strText.size() + strText.size() / 32);
    for (std::size_t i = 0; i < strText.size(); ++i) {
        // Looks back in the input, not the output, so existing CR LF pairs are not doubled:
        // "a\nb\r\n" becomes "a\r\nb\r\n". A CR without LF passes unchanged.
        if (strText[i] == '\n' && (i == 0 || strText[i - 1] != '\r'))
            strOut += '\r';
        strOut += strText[i];
    }
    return strOut;
}

}  // namespace

ELoadResult ReadFileBytes(const std::string& strFile, std::string& strBytes)
{
    if (platform::ReadWholeFile(strFile, strBytes))
        return ELoadResult::Loaded;
    return platform::FileExists(strFile) ? ELoadResult::Unreadable : ELoadResult::Missing;
}

std::string JoinPath(const std::string& strDir, const std::string& strName)
{
    if (strDir.empty())
        return strName;
    if (platform::IsPathSeparator(strDir.back()))
        return strDir + strName;
    // A folder without any separator, or with both kinds, gets a backslash; only "/tmp/base" style
    // paths get a slash.
    const bool bSlashesOnly = strDir.find('/') != std::string::npos && strDir.find('\\') == std::string::npos;
    return strDir + (bSlashesOnly ? "/" : "\\") + strName;
}

bool CreateDirectories(const std::string& strPath)
{
    const std::string strFolder = WithoutTrailingSeparators(strPath);
    if (strFolder.empty())
        return false;
    if (platform::FileExists(strFolder))
        return true;
    const std::size_t nSeparator = strFolder.find_last_of("\\/");
    // The parent is passed with its separator so that "C:\base" recurses to "C:\" and not "C:".
    // Each call gets a shorter path, and a separator at position 0 ends the recursion.
    if (nSeparator != std::string::npos && nSeparator > 0 && !CreateDirectories(strFolder.substr(0, nSeparator + 1)))
        return false;
    // Another program may have made it meanwhile; what counts is that it is there.
    return platform::CreateDirectory(strFolder) || platform::FileExists(strFolder);
}

ELoadResult LoadInfobase(const std::string& strFile, CSimInfobase& infobase, std::string* pstrBytes)
{
    std::string strBytes;
    const ELoadResult result = ReadFileBytes(strFile, strBytes);
    if (result != ELoadResult::Loaded)
        return result;
    if (!ParseInfobase(strBytes, infobase))
        return ELoadResult::Corrupt;
    // Filled only after a successful parse; on any other result the caller's string is untouched.
    if (pstrBytes != nullptr)
        *pstrBytes = strBytes;
    return ELoadResult::Loaded;
}

ELoadResult LoadConfigurationFile(const std::string& strFile, CSimConfiguration& config)
{
    std::string strBytes;
    const ELoadResult result = ReadFileBytes(strFile, strBytes);
    if (result != ELoadResult::Loaded)
        return result;
    return ParseConfigurationFile(strBytes, config) ? ELoadResult::Loaded : ELoadResult::Corrupt;
}

bool SaveInfobase(const std::string& strFile, const CSimInfobase& infobase)
{
    return SaveBytes(strFile, SerializeInfobase(infobase));
}

bool SaveConfigurationFile(const std::string& strFile, const CSimConfiguration& config)
{
    return SaveBytes(strFile, SerializeConfigurationFile(config));
}

bool SaveInfobaseBytes(const std::string& strFile, const std::string& strBytes)
{
    return SaveBytes(strFile, strBytes);
}

bool SaveDumpFile(const std::string& strFile, const std::string& strInfobaseBytes)
{
    return platform::WriteFileReplacing(strFile, SerializeDumpFile(strInfobaseBytes));
}

std::vector<std::string> TextLines(const std::string& strBytes)
{
    std::string strText;
    if (strBytes.compare(0, 3, kUtf8Mark) == 0)
        strText = platform::Utf8ToCp1251(strBytes.substr(3));
    else if (platform::IsValidUtf8(strBytes))
        strText = platform::Utf8ToCp1251(strBytes);
    else
        strText = strBytes;
    std::vector<std::string> lines;
    std::size_t nStart = 0;
    // A final line feed adds no empty line, but blank lines inside are kept: "a\n\nb\n" gives "a",
    // "", "b".
    while (nStart < strText.size()) {
        std::size_t nEnd = strText.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = strText.size();
        std::string strLine = strText.substr(nStart, nEnd - nStart);
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        lines.push_back(strLine);
        nStart = nEnd + 1;
    }
    return lines;
}

std::string DecodeModuleFile(const std::string& strBytes)
{
    if (strBytes.compare(0, 3, kUtf8Mark) == 0)
        return WithCrLf(strBytes.substr(3));
    if (strBytes.compare(0, 2, "\xFF\xFE") == 0)
        return WithCrLf(Utf16ToUtf8(strBytes, false));
    if (strBytes.compare(0, 2, "\xFE\xFF") == 0)
        return WithCrLf(Utf16ToUtf8(strBytes, true));
    // Tried only after the marks, with code page 1251 as the fallback for bytes that are not valid
    // UTF-8. Plain ASCII passes here and reads the same either way.
    if (platform::IsValidUtf8(strBytes))
        return WithCrLf(strBytes);
    return WithCrLf(platform::Cp1251ToUtf8(strBytes));
}

std::string EncodeModuleFile(const std::string& strText)
{
    // The mark makes DecodeModuleFile take its first branch on reloading, without guessing the
    // encoding.
    return kUtf8Mark + strText;
}

}  // namespace designersim
