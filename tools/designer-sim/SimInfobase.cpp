/*
 * Looks up and stores modules by upper-cased name and checks logins. CSimConfiguration keeps
 * sorted keys and modules in two parallel vectors, so Find and SetModule share one binary search.
 */
#include "tools/designer-sim/SimInfobase.h"

#include <algorithm>
#include <utility>

#include "platform/Codepage.h"

namespace designersim {

std::size_t CSimConfiguration::PositionOf(const std::string& strKey) const
{
    return static_cast<std::size_t>(std::lower_bound(m_keys.begin(), m_keys.end(), strKey) - m_keys.begin());
}

const CSimModule* CSimConfiguration::Find(const std::string& strName) const
{
    const std::string strKey = platform::UpperCase1251(strName);
    const std::size_t nPos = PositionOf(strKey);
    // The search may land past the end or on the next larger key, hence both tests.
    return nPos < m_keys.size() && m_keys[nPos] == strKey ? &m_modules[nPos] : nullptr;
}

void CSimConfiguration::SetModule(const std::string& strName, const std::string& strText)
{
    std::string strKey = platform::UpperCase1251(strName);
    const std::size_t nPos = PositionOf(strKey);
    if (nPos < m_keys.size() && m_keys[nPos] == strKey) {
        m_modules[nPos].m_strText = strText;
        return;
    }
    // Both inserts must use the same position, or keys and modules would no longer match.
    m_modules.insert(m_modules.begin() + static_cast<std::ptrdiff_t>(nPos), CSimModule{strName, strText});
    m_keys.insert(m_keys.begin() + static_cast<std::ptrdiff_t>(nPos), std::move(strKey));
}

bool CSimInfobase::Authenticates(const std::string& strUser, const std::string& strPassword) const
{
    if (m_users.empty())
        return true;
    const std::string strKey = platform::UpperCase1251(strUser);
    for (const CSimUser& user : m_users) {
        // The first user with a matching name decides; the password is compared with its letter
        // case.
        if (platform::UpperCase1251(user.m_strName) == strKey)
            return user.m_strPassword == strPassword;
    }
    return false;
}

}  // namespace designersim
