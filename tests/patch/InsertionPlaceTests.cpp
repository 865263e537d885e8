// Where a block goes, found from a module's text in memory: the line arithmetic of the anchors and
// the fingerprint test, without a file.
#include <gtest/gtest.h>

#include <string>

#include "patch/Fingerprint.h"
#include "patch/InsertionPlace.h"
#include "patch/ModuleText.h"
#include "tests/patch/PatchFixture.h"

namespace {

using Verdict = InsertionPlace::Verdict;

const std::string kCode = "Код();";
const std::string kMarker = "//" + ModuleFingerprint(kCode) + "  May 01, 2024";

// Lines 1 to 4 of a module in the Designer's form.
const std::string kModule = "Процедура А()\r\nТело();\r\nКонецПроцедуры\r\nПроцедура Б()\r\n";

struct PlaceCase {
    const char* szName;
    std::string strModule;  // 1251; written in the Designer's form
    std::string strAnchor1;
    std::string strAnchor2;
    Verdict verdict;
    long long nLine1;  // the lines kept before the block
    long long nLine2;  // the first line kept after it; -1 none
    bool bFingerprintElsewhere;
};

const PlaceCase kPlaceCases[] = {
    {"NoAnchorsReplaceTheModule", kModule, "", "", Verdict::Insert, 0, -1, false},
    {"AfterAnchor1KeepsEveryLine", kModule, "Процедура А()", "", Verdict::Insert, 1, 1, false},
    {"BeforeAnchor2KeepsEveryLine", kModule, "", "КонецПроцедуры", Verdict::Insert, 2, 3, false},
    {"BetweenBothReplacesTheLinesBetween", kModule, "Процедура А()", "КонецПроцедуры", Verdict::Insert, 1, 3, false},
    {"AdjacentAnchorsReplaceNothing", kModule, "Тело();", "КонецПроцедуры", Verdict::Insert, 2, 3, false},
    {"AnchorsMatchedWithoutCaseAndBlanks", kModule, "  процедура\tа ( ) ", "", Verdict::Insert, 1, 1, false},
    {"AnAnchorOfTwoLinesEndsOnItsLastLine", kModule, "Процедура А()\r\nТело();", "", Verdict::Insert, 2, 2, false},
    {"FirstOccurrenceOfAnAnchorCounts", kModule + "Процедура А()\r\n", "Процедура А()", "", Verdict::Insert, 1, 1,
     false},
    {"MissingAnchor1", kModule, "Нет такой строки", "КонецПроцедуры", Verdict::NoAnchor1, 0, -1, false},
    {"MissingAnchor2", kModule, "Процедура А()", "Нет такой строки", Verdict::NoAnchor2, 0, -1, false},
    {"Anchor2OnTheLineOfAnchor1", kModule, "Процедура А()", "Процедура А()", Verdict::AnchorsReversed, 1, 1, false},
    {"Anchor2BeforeAnchor1", kModule, "КонецПроцедуры", "Процедура А()", Verdict::AnchorsReversed, 3, 1, false},
    {"MarkerRightBeforeTheBlockIsInPlace", "Процедура А()\r\n" + kMarker + "\r\n" + kCode + "\r\nКонецПроцедуры\r\n",
     "Нет такой строки", "", Verdict::InPlace, 0, -1, false},
    {"MarkerBeforeAnotherBlockIsNot", "Процедура А()\r\n" + kMarker + "\r\nДругой();\r\nКонецПроцедуры\r\n",
     "Процедура А()", "", Verdict::Insert, 1, 1, true},
    {"MarkerOfALongerFingerprintIsNot", "//" + ModuleFingerprint(kCode) + "7  May 01, 2024\r\n" + kCode + "\r\n", "",
     "", Verdict::Insert, 0, -1, true},
};

class FindInsertionPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(FindInsertionPlace, TellsTheLinesOrWhyNot)
{
    const PlaceCase& c = GetParam();
    CModuleText text;
    text.SetBytes(patchtest::DesignerModule(c.strModule));
    const InsertionPlace place = ::FindInsertionPlace(text, NormalizeText(c.strAnchor1), NormalizeText(c.strAnchor2),
                                                      ModuleFingerprint(kCode), kCode);
    EXPECT_EQ(place.verdict, c.verdict);
    EXPECT_EQ(place.bFingerprintElsewhere, c.bFingerprintElsewhere);
    if (c.verdict == Verdict::Insert || c.verdict == Verdict::AnchorsReversed) {
        EXPECT_EQ(place.nLine1, c.nLine1);
        EXPECT_EQ(place.nLine2, c.nLine2);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FindInsertionPlace, ::testing::ValuesIn(kPlaceCases), patchtest::CaseName());

}  // namespace
