#include "app/RunReport.h"

#include "base/TextValues.h"
#include "platform/Codepage.h"

namespace app {
namespace {

// Letters of code page 1251 (Latin and Cyrillic: the ones that have another case, which is every
// Cyrillic letter of the page), digits and "_".
bool IsWordCharacter(char ch)
{
    const auto byte = static_cast<unsigned char>(ch);
    return (ch >= '0' && ch <= '9') || ch == '_' || platform::ToLower1251(byte) != byte ||
           platform::ToUpper1251(byte) != byte;
}

// A secret is masked where it stands whole: not where it is part of a longer word, which would
// mask every such letter of the report for a one-letter secret and show where the secret is not.
// An end of the secret that is no word character joins no word, whatever stands beside it. One
// pass for each secret, so that the report costs what its length does.
std::string Masked(const std::string& strText, const std::vector<std::string>& secrets)
{
    std::string strResult = strText;
    for (const std::string& strSecret : secrets) {
        if (strSecret.empty())
            continue;
        const bool bWordStart = IsWordCharacter(strSecret.front());
        const bool bWordEnd = IsWordCharacter(strSecret.back());
        std::string strMasked;
        std::size_t nCopied = 0;
        for (std::size_t nAt = strResult.find(strSecret); nAt != std::string::npos;) {
            const std::size_t nEnd = nAt + strSecret.size();
            const bool bInWord = (bWordStart && nAt > 0 && IsWordCharacter(strResult[nAt - 1])) ||
                                 (bWordEnd && nEnd < strResult.size() && IsWordCharacter(strResult[nEnd]));
            if (bInWord) {
                nAt = strResult.find(strSecret, nAt + 1);
                continue;
            }
            strMasked.append(strResult, nCopied, nAt - nCopied);
            strMasked += "****";
            nCopied = nEnd;
            nAt = strResult.find(strSecret, nEnd);
        }
        if (nCopied == 0)
            continue;
        strMasked.append(strResult, nCopied, std::string::npos);
        strResult = std::move(strMasked);
    }
    return strResult;
}

// XML 1.0 allows TAB, LF and CR of the control characters only; the others become "?". Quotes are
// escaped too, so the same function serves attributes.
std::string Escaped(const std::string& strText)
{
    std::string strResult;
    strResult.reserve(strText.size());
    for (char ch : strText) {
        // Cyrillic letters of code page 1251 lie above 0x7F; where char is signed they would
        // compare as negative and turn into "?".
        const auto byte = static_cast<unsigned char>(ch);
        switch (ch) {
        case '&': strResult += "&amp;"; break;
        case '<': strResult += "&lt;"; break;
        case '>': strResult += "&gt;"; break;
        case '"': strResult += "&quot;"; break;
        case '\'': strResult += "&apos;"; break;
        case '\t': case '\n': case '\r': strResult += ch; break;
        default: strResult += (byte < 0x20 || byte == 0x7F) ? '?' : ch; break;
        }
    }
    return strResult;
}

// An attribute keeps its line ends only as character references; a reader folds raw ones to spaces.
std::string Attribute(const std::string& strText)
{
    // Escaping comes first: the "&" of a reference such as "&#10;" added before it would become
    // "&amp;".
    std::string strResult;
    for (char ch : Escaped(strText)) {
        if (ch == '\n')
            strResult += "&#10;";
        else if (ch == '\r')
            strResult += "&#13;";
        else if (ch == '\t')
            strResult += "&#9;";
        else
            strResult += ch;
    }
    return strResult;
}

}  // namespace

std::vector<CheckError> CheckErrorLines(const std::string& strJobText)
{
    std::vector<CheckError> errors;
    std::size_t nStart = 0;
    while (nStart < strJobText.size()) {
        std::size_t nEnd = strJobText.find('\n', nStart);
        // The last line may lack its line end; nStart then passes the size and the loop stops.
        if (nEnd == std::string::npos)
            nEnd = strJobText.size();
        const std::string strLine = Trim(strJobText.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
        // "{Документ.Заказ.МодульОбъекта(12,5)}: ..." as the Designer reports a module's error.
        if (strLine.size() < 4 || strLine[0] != '{')
            continue;
        const std::size_t nClose = strLine.find('}');
        const std::size_t nOpen = strLine.find('(');
        // A parenthesis after the closing brace belongs to the message, and nOpen below 2 means an
        // empty module name.
        if (nClose == std::string::npos || nOpen == std::string::npos || nOpen > nClose || nOpen < 2)
            continue;
        // In the line quoted above "(" is at index 29, so the 28 characters from index 1 are the
        // module's name.
        errors.push_back({strLine.substr(1, nOpen - 1), strLine});
    }
    return errors;
}

std::string JunitXml(const RunReport& report, const std::vector<std::string>& secrets)
{
    // Every text of the report passes here, masked before it is escaped, so that a secret holding
    // "&" or "<" is found too.
    const auto attribute = [&secrets](const std::string& strText) { return Attribute(Masked(strText, secrets)); };
    const auto text = [&secrets](const std::string& strText) { return Escaped(Masked(strText, secrets)); };

    int nFailures = 0;
    for (const ReportCase& testCase : report.cases)
        nFailures += testCase.bFailed ? 1 : 0;
    const std::string strCounts = " tests=\"" + std::to_string(report.cases.size()) + "\" failures=\"" +
                                  std::to_string(nFailures) + "\" errors=\"0\" skipped=\"0\" time=\"" +
                                  std::to_string(report.nSeconds) + "\"";

    std::string strXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    strXml += "<testsuites name=\"Zarnell\"" + strCounts + ">\n";
    strXml += "  <testsuite name=\"" + attribute(report.strSuite) + "\"" + strCounts + " timestamp=\"" +
              attribute(report.strTimestamp) + "\">\n";
    strXml += "    <properties>\n";
    strXml += "      <property name=\"outcome\" value=\"" + attribute(report.strOutcome) + "\"/>\n";
    if (!report.strExtension.empty())
        strXml += "      <property name=\"extension\" value=\"" + attribute(report.strExtension) + "\"/>\n";
    if (!report.strStop.empty())
        strXml += "      <property name=\"stopped\" value=\"" + attribute(report.strStop) + "\"/>\n";
    if (report.bDryRun)
        strXml += "      <property name=\"dry-run\" value=\"true\"/>\n";
    strXml += "    </properties>\n";
    for (const ReportCase& testCase : report.cases) {
        strXml += "    <testcase classname=\"" + attribute(testCase.strClass) + "\" name=\"" +
                  attribute(testCase.strName) + "\" time=\"" + std::to_string(testCase.nSeconds) + "\"";
        if (!testCase.bFailed) {
            strXml += "/>\n";
            continue;
        }
        strXml += ">\n      <failure message=\"" + attribute(testCase.strMessage) + "\" type=\"failure\">" +
                  text(testCase.strText) + "</failure>\n    </testcase>\n";
    }
    strXml += "    <system-out>" + text(report.strLog) + "</system-out>\n";
    strXml += "  </testsuite>\n</testsuites>\n";
    return platform::Cp1251ToUtf8(strXml);
}

RunReport UnfinishedReport(const std::string& strSuite, const std::string& strTimestamp,
                           const std::string& strExtension)
{
    RunReport report;
    report.strExtension = strExtension;
    report.strSuite = strSuite;
    report.strTimestamp = strTimestamp;
    report.strOutcome = kUnfinished;
    report.cases.push_back({"jobs", "Запуск", 0, true, kUnfinished, ""});
    return report;
}

}  // namespace app
