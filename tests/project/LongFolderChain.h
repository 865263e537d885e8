// A chain of nested folders below a test folder whose full paths may be longer than the old
// 260-character limit of Windows.
//
// The temporary folders of the tests are removed with std::filesystem, which on Windows still keeps
// to that limit. So at the end of its scope the chain is flattened through the platform layer,
// which does not: every folder of it, deepest first, is moved up into the test folder under a short
// name, from where the test folder's own clean-up removes it with whatever it holds.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Platform.h"

class CLongFolderChain {
public:
    CLongFolderChain(const std::string& strBase, std::vector<std::string> aParts)
        : m_strBase(strBase), m_aParts(std::move(aParts))
    {
    }
    ~CLongFolderChain()
    {
        // A level the test never made has nothing to move; one that stays deep could not be removed.
        for (std::size_t nDepth = m_aParts.size(); nDepth > 0; --nDepth)
            EXPECT_TRUE(platform::MoveFile(Path(nDepth), m_strBase + "\\flat" + std::to_string(nDepth)) ||
                        !platform::FileExists(Path(nDepth)));
    }
    CLongFolderChain(const CLongFolderChain&) = delete;
    CLongFolderChain& operator=(const CLongFolderChain&) = delete;

    // The folder nDepth levels below the base (0: the base itself).
    std::string Path(std::size_t nDepth) const
    {
        std::string strPath = m_strBase;
        for (std::size_t i = 0; i < nDepth && i < m_aParts.size(); ++i)
            strPath += "\\" + m_aParts[i];
        return strPath;
    }
    std::string Deepest() const { return Path(m_aParts.size()); }
    std::size_t Depth() const { return m_aParts.size(); }

private:
    std::string m_strBase;
    std::vector<std::string> m_aParts;
};
