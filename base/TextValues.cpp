/*
 * Trims white space and converts line ends byte by byte, returning new strings. Decoding restores
 * an encoded text exactly only if it held no mark byte beforehand.
 */
#include "base/TextValues.h"

const char* const kRequiredField = "(обязательное поле)";

bool IsBlank(char ch)
{
    // Listed by hand, so the result does not depend on the locale and bytes above 0x7F are never
    // blank.
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

std::string TrimRight(const std::string& strText)
{
    std::size_t nEnd = strText.size();
    while (nEnd > 0 && IsBlank(strText[nEnd - 1]))
        --nEnd;
    return strText.substr(0, nEnd);
}

std::string TrimLeft(const std::string& strText)
{
    std::size_t nStart = 0;
    while (nStart < strText.size() && IsBlank(strText[nStart]))
        ++nStart;
    // For all-blank text nStart equals the size, which substr accepts, giving an empty string.
    return strText.substr(nStart);
}

std::string Trim(const std::string& strText)
{
    return TrimLeft(TrimRight(strText));
}

std::string EncodeLineMarks(const std::string& strText)
{
    std::string strResult;
    strResult.reserve(strText.size());
    for (std::size_t i = 0; i < strText.size(); ++i) {
        // The bound check keeps a final CR from looking past the end; "\r\r\n" becomes a CR and
        // one mark.
        if (strText[i] == '\r' && i + 1 < strText.size() && strText[i + 1] == '\n') {
            strResult += kLineMark;
            ++i;
        } else {
            strResult += strText[i];
        }
    }
    return strResult;
}

std::string DecodeLineMarks(const std::string& strText)
{
    std::string strResult;
    strResult.reserve(strText.size());
    for (char ch : strText) {
        if (ch == kLineMark)
            strResult += "\r\n";
        else
            strResult += ch;
    }
    return strResult;
}

std::string IntToText(int nValue)
{
    return std::to_string(nValue);
}
