/*
 * Looks up and inserts modules and extensions by name and checks a user's password. Names are
 * compared by their upper-cased form, while the spelling first stored is kept. Modules have a
 * sorted list of keys for binary search; extensions are upper-cased anew at each search and kept
 * in order by where they are inserted.
 */
#include "tools/designer-sim/SimInfobase.h"

#include <algorithm>
#include <utility>

#include "platform/Codepage.h"

namespace designersim {

// With keys A and C, "B" gives 1 and "D" gives 2, the end; callers must therefore check the range
// and compare the key.
std::size_t CSimConfiguration::PositionOf(const std::string& strKey) const
{
    return static_cast<std::size_t>(std::lower_bound(m_keys.begin(), m_keys.end(), strKey) - m_keys.begin());
}

const CSimModule* CSimConfiguration::Find(const std::string& strName) const
{
    const std::string strKey = platform::UpperCase1251(strName);
    const std::size_t nPos = PositionOf(strKey);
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
    // Both vectors get their entry at the same nPos; otherwise Find would return the module of
    // another key.
    m_modules.insert(m_modules.begin() + static_cast<std::ptrdiff_t>(nPos), CSimModule{strName, strText});
    m_keys.insert(m_keys.begin() + static_cast<std::ptrdiff_t>(nPos), std::move(strKey));
}

bool IsExtensionName(const std::string& strName)
{
    if (strName.empty())
        return false;
    for (std::size_t i = 0; i < strName.size(); ++i) {
        // Where char is signed, Cyrillic letters are negative and would fail the comparison with
        // 0xC0 without this cast.
        const unsigned char ch = static_cast<unsigned char>(strName[i]);
        // Cyrillic of code page 1251: А..я (0xC0..0xFF), Ё and ё.
        const bool bLetter = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch >= 0xC0 || ch == 0xA8 ||
                             ch == 0xB8 || ch == '_';
        const bool bDigit = ch >= '0' && ch <= '9';
        if (!bLetter && !(bDigit && i > 0))
            return false;
    }
    return true;
}

CSimExtension* CSimInfobase::FindExtension(const std::string& strName)
{
    const std::string strKey = platform::UpperCase1251(strName);
    for (CSimExtension& extension : m_extensions) {
        if (platform::UpperCase1251(extension.m_strName) == strKey)
            return &extension;
    }
    return nullptr;
}

const CSimExtension* CSimInfobase::FindExtension(const std::string& strName) const
{
    // The cast is harmless because the other overload only reads, and the result becomes const
    // again.
    return const_cast<CSimInfobase*>(this)->FindExtension(strName);
}

// Inserts before the first greater key, or at the end when there is none. Pointers and references
// to extensions obtained earlier may no longer be valid afterwards.
CSimExtension& CSimInfobase::AddExtension(const std::string& strName)
{
    const std::string strKey = platform::UpperCase1251(strName);
    auto position = std::find_if(m_extensions.begin(), m_extensions.end(), [&](const CSimExtension& extension) {
        return platform::UpperCase1251(extension.m_strName) > strKey;
    });
    CSimExtension extension;
    extension.m_strName = strName;
    return *m_extensions.insert(position, extension);
}

bool CSimInfobase::Authenticates(const std::string& strUser, const std::string& strPassword) const
{
    if (m_users.empty())
        return true;
    const std::string strKey = platform::UpperCase1251(strUser);
    for (const CSimUser& user : m_users) {
        if (platform::UpperCase1251(user.m_strName) == strKey)
            return user.m_strPassword == strPassword;
    }
    return false;
}

}  // namespace designersim
