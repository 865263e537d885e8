/*
 * Finds syntax errors in module texts by preprocessing, tokenizing and parsing each text once per
 * requested context. CheckContexts turns command flags into symbol sets, CheckConfiguration runs
 * FindSyntaxError for every module and set, and FormatSyntaxError renders the errors that remain
 * once duplicates are dropped. No state is kept between calls. With an empty list of contexts
 * nothing is checked and the result is empty too.
 */
#include "tools/designer-sim/SyntaxCheck.h"

#include <algorithm>

#include "platform/Codepage.h"
#include "tools/designer-sim/BslLexer.h"
#include "tools/designer-sim/BslParser.h"

namespace designersim {

namespace {

using S = EPreprocessorSymbol;

struct ContextOfFlag {
    const char* pszFlag;
    CPreprocessorContext context;
};

// Some flags share one symbol set, -Server and -ExternalConnectionServer for example. Naming both
// checks the modules twice with equal sets, and the repeated error is dropped in
// CheckConfiguration.
const ContextOfFlag kContexts[] = {
    {"-ThickClientOrdinaryApplication", {S::Client, S::AtClient, S::ThickClientOrdinaryApplication}},
    {"-ThickClientManagedApplication", {S::Client, S::AtClient, S::ThickClientManagedApplication}},
    {"-ThinClient", {S::Client, S::AtClient, S::ThinClient}},
    {"-WebClient", {S::Client, S::AtClient, S::WebClient}},
    {"-MobileAppClient", {S::Client, S::AtClient, S::MobileAppClient}},
    {"-Server", {S::Server, S::AtServer}},
    {"-ThickClientServerManagedApplication", {S::Server, S::AtServer}},
    {"-ThickClientServerOrdinaryApplication", {S::Server, S::AtServer}},
    {"-ExternalConnectionServer", {S::Server, S::AtServer}},
    {"-ExternalConnection", {S::Server, S::AtServer, S::ExternalConnection}},
    {"-MobileAppServer", {S::Server, S::AtServer, S::MobileAppServer}},
};

}  // namespace

bool FindSyntaxError(const std::string& strText, const CPreprocessorContext& context, CSyntaxError& error)
{
    SourceLines activeLines;
    std::vector<CToken> tokens;
    // The chain stops at the first stage that fails, so no stage works on the output of a failed
    // one and a later stage can't overwrite its error.
    if (!Preprocess(SplitSourceLines(strText), context, activeLines, error) || !Tokenize(activeLines, tokens, error) ||
        !ParseModule(tokens, error))
        return true;
    return false;
}

std::vector<CPreprocessorContext> CheckContexts(const std::vector<std::string>& flags)
{
    std::vector<CPreprocessorContext> contexts;
    for (const std::string& strFlag : flags) {
        for (const ContextOfFlag& entry : kContexts) {
            // The match is exact, letter case included. Contexts keep the order of the flags, and
            // a repeated flag adds its context again.
            if (strFlag == entry.pszFlag)
                contexts.push_back(entry.context);
        }
    }
    return contexts;
}

std::string FormatSyntaxError(const std::string& strModule, const CSyntaxError& error)
{
    return "{" + strModule + "(" + std::to_string(error.m_nLine) + "," + std::to_string(error.m_nColumn) +
           ")}: " + error.m_strMessage;
}

std::vector<std::string> CheckConfiguration(const CSimConfiguration& config,
                                            const std::vector<CPreprocessorContext>& contexts)
{
    std::vector<std::string> lines;
    for (const CSimModule& module : config.Modules()) {
        // One character, one byte: the columns of the 1251 text are the columns of the module. A
        // character that 1251 lacks becomes '_', so it reads as part of a name, a string or a comment.
        const std::string strText = platform::Utf8ToCp1251(module.m_strText, '_');
        // A new list for each module: equal errors are merged within one module, while the same
        // position and message in two modules give two lines.
        std::vector<CSyntaxError> errors;
        for (const CPreprocessorContext& context : contexts) {
            CSyntaxError error;
            if (FindSyntaxError(strText, context, error) && std::find(errors.begin(), errors.end(), error) == errors.end())
                errors.push_back(error);
        }
        for (const CSyntaxError& error : errors)
            lines.push_back(FormatSyntaxError(module.m_strName, error));
    }
    return lines;
}

}  // namespace designersim
