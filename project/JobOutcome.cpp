#include "project/JobOutcome.h"

#include "base/TextValues.h"

JobOutcome JobOutcome::Failed(const std::string& strText)
{
    // Trimmed first, so that a text that begins with a blank line (as a log text does) still has
    // its verdict.
    const std::string strBody = Trim(strText);
    return {Kind::Failed, strBody.substr(0, strBody.find('\n')), strText};
}
