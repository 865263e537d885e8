// ApplyInsertTask with each of its file operations failing in turn.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "patch/Fingerprint.h"
#include "ui/InsertDlg.h"
#include "platform/Platform.h"
#include "tests/faults/FaultFixture.h"

namespace faulttest {

namespace {

const char kModule[] = "Документ.Заказ.МодульОбъекта.txt";
const char kLoadCopy[] = "ДОКУМЕНТ.ЗАКАЗ.МОДУЛЬОБЪЕКТА.LOAD";
// Marks an absent file, so that absence can be compared like content and stays different from an
// empty file.
const char kMissing[] = "<missing>";

const std::string kFirstLine = "Процедура ПриЗаписи(Отказ)\r\n";
// Must stay below kFirstLine, and kCases below them all: these objects are initialised in the
// order they are defined here.
const std::string kHead = kFirstLine +
    "\tЕсли Отказ Тогда\r\n"
    "\t\tВозврат;\r\n"
    "\tКонецЕсли;\r\n"
    "\t// место вставки\r\n";
const std::string kTail = "КонецПроцедуры\r\n";
// The last line has no line end; the expected texts add it after the block.
const std::string kCode = "\tПроверитьЗаказ(Отказ);\r\n\tЗаписатьЖурнал(\"Заказ\");";
const std::string kEarlierCode = "\tОбновитьИтоги();";
const std::string kEarlierMarker = "\t//" + ModuleFingerprint(kEarlierCode) + "  November 09, 2012\r\n";

// The dump folder before the application, the task, and the module text it is to give.
struct ApplyCase {
    const char* pszName;
    std::string strModule;  // 1251 text of the module before (written in the Designer's form)
    std::string strBackup;  // bytes of an earlier backup copy, kMissing for none
    bool bLoadCopy;         // a load copy of the module as it is stands in the folder
    std::string strSearch1;
    std::string strSearch2;
    // The patched 1251 text, given the marker line the application writes.
    std::string (*patched)(const std::string& strMarker);
    bool bFingerprintInPlace;  // the module holds the block already: nothing may change
};

// In the first case the block lands between kHead, which ends with the line holding strSearch1,
// and kTail, which begins with strSearch2. With a blank and a tab as search texts nothing of the
// old module remains. The last case has no patched function, because bFingerprintInPlace keeps
// Judge from calling it.
const ApplyCase kCases[] = {
    {"first application", kHead + kTail, kMissing, false, "// место вставки", "КонецПроцедуры",
     [](const std::string& strMarker) { return kHead + strMarker + kCode + "\r\n" + kTail; }, false},
    {"module applied to before", kHead + kEarlierMarker + kEarlierCode + "\r\n" + kTail,
     DesignerModule(kHead + kTail), true, "Процедура ПриЗаписи(Отказ)", "",
     [](const std::string& strMarker) {
         // The block goes right behind the first line and ahead of the earlier block; substr cuts
         // that first line off kHead so that it does not appear twice.
         return kFirstLine + strMarker + kCode + "\r\n" + kHead.substr(kFirstLine.size()) + kEarlierMarker +
                kEarlierCode + "\r\n" + kTail;
     },
     false},
    {"whole module replaced", kHead + kTail, kMissing, false, " ", "\t",
     [](const std::string& strMarker) { return strMarker + kCode + "\r\n"; }, false},
    {"fingerprint in place", kHead + "\t//" + ModuleFingerprint(kCode) + "  November 09, 2012\r\n" + kCode + "\r\n" + kTail,
     DesignerModule(kHead + kTail), true, "// место вставки", "КонецПроцедуры", nullptr, true},
};

// One application of one case: the constructor writes the files and fills in the task, Run applies
// it between two clock readings, and Judge reads the files back and compares them with texts built
// from the case.
class CApplyRun : public CFolderRun {
public:
    explicit CApplyRun(const ApplyCase& test) : m_test(test), m_strBefore(DesignerModule(test.strModule))
    {
        testsupport::WriteBytes(Dump(kModule), m_strBefore);
        // In the cases that have one, the earlier backup differs from m_strBefore, so Judge cannot
        // take it for a copy of the module as this run found it.
        if (test.strBackup != kMissing)
            testsupport::WriteBytes(Dump(std::string(kModule) + "0"), test.strBackup);
        m_strLoadBefore = test.bLoadCopy ? m_strBefore : kMissing;
        if (test.bLoadCopy)
            testsupport::WriteBytes(Dump(kLoadCopy), m_strLoadBefore);
        // A module of the same name in the start directory: patched only if the dump folder was
        // not current.
        testsupport::WriteBytes(Start(kModule), m_strDecoy);

        m_task.m_strStartDir = StartDir();
        m_task.m_strDumpDir = DumpDir();
        m_task.m_strFile = kModule;
        m_task.m_strSearch1 = test.strSearch1;
        m_task.m_strSearch2 = test.strSearch2;
        m_task.m_strCode = kCode;
    }

    void Run() override
    {
        // The marker line depends on the time, and the moment the task reads the clock is not
        // known here. The readings on either side give Judge both candidates, for example when the
        // date changes during the run.
        m_tBefore = platform::CalendarSeconds();
        m_task.ApplyInsertTask();
        m_tAfter = platform::CalendarSeconds();
    }

    Outcome Judge() override
    {
        const std::string strModule = Bytes(Dump(kModule));
        const std::string strBackup = Bytes(Dump(std::string(kModule) + "0"));
        const std::string strLoad = Bytes(Dump(kLoadCopy));
        // For a module that holds the block already, the expected text is simply the text before.
        std::string strPatched = m_strBefore;
        if (!m_test.bFingerprintInPlace) {
            strPatched = DesignerModule(m_test.patched(MarkerLine(kCode, m_tBefore)));
            const std::string strLater = DesignerModule(m_test.patched(MarkerLine(kCode, m_tAfter)));
            // The later marker is accepted only if the module really carries it; the load copy is
            // then held against the same text, so the two files must agree on the marker.
            if (strModule == strLater)
                strPatched = strLater;
        }

        Outcome outcome;
        // Done means both files are right: a patched module with a missing or stale load copy does
        // not count.
        outcome.bDone = strModule == strPatched && strLoad == (m_test.bFingerprintInPlace ? m_strLoadBefore : strPatched);
        if (m_test.bFingerprintInPlace)
            outcome.bDone = outcome.bDone && m_task.m_bHashFound;
        // Any status other than the error text counts as a claim of success, so a status left
        // unset cannot hide a failure.
        outcome.bReportedSuccess = m_task.m_strStatus != "ошибка";
        // The original may survive in either place: in the module itself, if it was not replaced,
        // or in the backup copy.
        outcome.bOriginalFound = strModule == m_strBefore || strBackup == m_strBefore;
        outcome.strSeen = testsupport::Utf8(m_task.m_strLog);

        Promise(strModule == m_strBefore || strModule == strPatched,
                "the module file is neither the original nor the patched text", outcome.strBroken);
        // A load copy that could not be made is gone, never cut short: the Designer loads it.
        Promise(strLoad == m_strLoadBefore || strLoad == strPatched || strLoad == kMissing,
                "a load copy cut short", outcome.strBroken);
        Promise(Bytes(Start(kModule)) == m_strDecoy, "a module of the same name outside the dump folder changed",
                outcome.strBroken);
        // Stricter than the checks above: with the block in place even the backup must keep its
        // earlier bytes, whatever operation failed.
        if (m_test.bFingerprintInPlace) {
            Promise(strBackup == m_test.strBackup && strModule == m_strBefore,
                    "a module found patched was touched", outcome.strBroken);
        }
        const std::string strSummary = "статус: " + m_task.m_strStatus + "\n";
        Promise(m_task.m_strStatus == "ошибка" || m_task.m_strStatus == "успех", "the status is neither text",
                outcome.strBroken);
        // The strict size comparison demands some text before the summary, and it also keeps the
        // subtraction in compare from wrapping around on a short log.
        Promise(m_task.m_strLog.size() > strSummary.size() &&
                    m_task.m_strLog.compare(m_task.m_strLog.size() - strSummary.size(), strSummary.size(), strSummary) == 0,
                "the log does not end with the summary of the status", outcome.strBroken);
        // Searching from the end finds the last such line; a position above 0 shows that something
        // was logged before it. A run with another status passes without this.
        const std::size_t nSummary = m_task.m_strLog.rfind("Завершено (");
        Promise(m_task.m_strStatus != "ошибка" || (nSummary != std::string::npos && nSummary > 0),
                "a failure without a message before its summary", outcome.strBroken);
        return outcome;
    }

private:
    // Held by reference, so the case must outlive the run; the parameter of the running test does.
    const ApplyCase& m_test;
    const std::string m_strBefore;
    std::string m_strLoadBefore;
    const std::string m_strDecoy = DesignerModule("Процедура Чужая()\r\nКонецПроцедуры\r\n");
    CInsertDlg m_task;
    std::int64_t m_tBefore = 0;
    std::int64_t m_tAfter = 0;
};

// Names the case in the test's output.
void PrintTo(const ApplyCase& test, std::ostream* pStream)
{
    *pStream << test.pszName;
}

// Joins the parameter interface to a fixture that has its own base class, which is why
// TestWithParam is not used.
class ApplyInsertTaskFaults : public testsupport::HeadlessTest,
                              public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(ApplyInsertTaskFaults, NoFailureReadsAsSuccessAndTheModuleSurvives)
{
    const ApplyCase& test = GetParam();
    // The campaign gets a factory rather than an object, so each call builds a new CApplyRun and
    // lays out its files again.
    const Tally tally = RunCampaign(std::string("ApplyInsertTask, ") + test.pszName,
                                    [&test] { return std::make_unique<CApplyRun>(test); });
    // Without this a campaign that tried nothing would pass, since both counts below would be 0.
    EXPECT_GT(tally.nTried, 0);
    EXPECT_EQ(tally.nDataLost, 0);
    EXPECT_EQ(tally.nFalseSuccess, 0);
}

std::string CaseName(const ::testing::TestParamInfo<ApplyCase>& info)
{
    std::string strName;
    // GoogleTest allows only letters, digits and underscores in these names, so "first
    // application" becomes "first_application". A case name with other punctuation would need more
    // replacing here, and two cases must not end up with the same name.
    for (const char* p = info.param.pszName; *p != '\0'; ++p)
        strName += *p == ' ' ? '_' : *p;
    return strName;
}

INSTANTIATE_TEST_SUITE_P(Cases, ApplyInsertTaskFaults, ::testing::ValuesIn(kCases), CaseName);

}  // namespace

}  // namespace faulttest
