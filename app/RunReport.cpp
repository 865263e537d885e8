/*
 * Turns the collected results of a pipeline run into the text of a JUnit XML report. While the run
 * goes on, AddJobCases in the pipeline feeds the log text of a failed module check to
 * CheckErrorLines and adds a case for each error found. At the end WriteReport calls JunitXml,
 * which masks the secrets in a copy of the report, escapes each value as it is placed in the
 * markup and converts the finished text to UTF-8. Nothing here touches a file or keeps state
 * between calls.
 */
#include "app/RunReport.h"

#include "base/TextValues.h"
#include "platform/Codepage.h"

namespace app {
namespace {

std::string Masked(std::string strText, const std::vector<std::string>& secrets)
{
    for (const std::string& strSecret : secrets) {
        // An empty string is found at every position, so the loop below would insert asterisks
        // without end.
        if (strSecret.empty())
            continue;
        // The search resumes after the four asterisks just written, so a secret that itself holds
        // "*" cannot match its own mask. With the secret "ab", "xabab" becomes "x****ab" and the
        // search goes on at index 5.
        for (std::size_t nAt = strText.find(strSecret); nAt != std::string::npos;
             nAt = strText.find(strSecret, nAt + 4))
            strText.replace(nAt, strSecret.size(), "****");
    }
    return strText;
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

std::string JunitXml(const RunReport& original, const std::vector<std::string>& secrets)
{
    // Masked before escaping, so that a secret holding "&" or "<" is found too.
    RunReport report = original;
    for (std::string* pText : {&report.strSuite, &report.strOutcome, &report.strStop, &report.strLog})
        *pText = Masked(*pText, secrets);
    for (ReportCase& testCase : report.cases) {
        for (std::string* pText : {&testCase.strName, &testCase.strMessage, &testCase.strText})
            *pText = Masked(*pText, secrets);
    }

    int nFailures = 0;
    for (const ReportCase& testCase : report.cases)
        nFailures += testCase.bFailed ? 1 : 0;
    // The report has a single suite, so the same totals serve both the root element and the suite.
    const std::string strCounts = " tests=\"" + std::to_string(report.cases.size()) + "\" failures=\"" +
                                  std::to_string(nFailures) + "\" errors=\"0\" skipped=\"0\" time=\"" +
                                  std::to_string(report.nSeconds) + "\"";
    const std::string strSuite = Attribute(report.strSuite);

    std::string strXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    strXml += "<testsuites name=\"Zarnell\"" + strCounts + ">\n";
    strXml += "  <testsuite name=\"" + strSuite + "\"" + strCounts + " timestamp=\"" +
              Attribute(report.strTimestamp) + "\">\n";
    strXml += "    <properties>\n";
    strXml += "      <property name=\"outcome\" value=\"" + Attribute(report.strOutcome) + "\"/>\n";
    if (!report.strStop.empty())
        strXml += "      <property name=\"stopped\" value=\"" + Attribute(report.strStop) + "\"/>\n";
    strXml += "    </properties>\n";
    for (const ReportCase& testCase : report.cases) {
        strXml += "    <testcase classname=\"" + Attribute(testCase.strClass) + "\" name=\"" +
                  Attribute(testCase.strName) + "\" time=\"" + std::to_string(testCase.nSeconds) + "\"";
        if (!testCase.bFailed) {
            strXml += "/>\n";
            continue;
        }
        strXml += ">\n      <failure message=\"" + Attribute(testCase.strMessage) + "\" type=\"failure\">" +
                  Escaped(testCase.strText) + "</failure>\n    </testcase>\n";
    }
    strXml += "    <system-out>" + Escaped(report.strLog) + "</system-out>\n";
    strXml += "  </testsuite>\n</testsuites>\n";
    // Converted last, because the secrets are compared and the characters escaped as single bytes
    // of code page 1251.
    return platform::Cp1251ToUtf8(strXml);
}

}  // namespace app
