// An owner-only security descriptor for what Zarnell makes for itself on Windows.
#pragma once

#include <vector>

#include "platform/win32/Handle.h"
#include "platform/win32/WindowsApi.h"

namespace platform {

// A DACL that lets only the current user at a file or folder: the temporary file of a replacement is
// the user's alone until it takes the target's security (ReplaceFileW) or the folder's inherited one
// (a new file); Zarnell's own folder is the user's alone, and so is what is made in it (bInherited:
// the entry goes down to the files and folders made inside).
class COwnerOnlySecurity {
public:
    explicit COwnerOnlySecurity(bool bInherited = false)
    {
        CHandle token;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Receive()))
            return;
        DWORD dwSize = 0;
        ::GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &dwSize);
        if (dwSize == 0)
            return;
        m_user.resize(dwSize);
        if (!::GetTokenInformation(token.Get(), TokenUser, m_user.data(), dwSize, &dwSize))
            return;
        PSID pSid = reinterpret_cast<TOKEN_USER*>(m_user.data())->User.Sid;
        const DWORD dwAclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(pSid);
        m_acl.resize(dwAclSize);
        PACL pAcl = reinterpret_cast<PACL>(m_acl.data());
        if (!::InitializeAcl(pAcl, dwAclSize, ACL_REVISION) ||
            !::AddAccessAllowedAceEx(pAcl, ACL_REVISION, bInherited ? OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE : 0,
                                     FILE_ALL_ACCESS, pSid) ||
            !::InitializeSecurityDescriptor(&m_descriptor, SECURITY_DESCRIPTOR_REVISION) ||
            !::SetSecurityDescriptorDacl(&m_descriptor, TRUE, pAcl, FALSE) ||
            !::SetSecurityDescriptorControl(&m_descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
            return;
        m_attributes.nLength = sizeof m_attributes;
        m_attributes.lpSecurityDescriptor = &m_descriptor;
        m_attributes.bInheritHandle = FALSE;
        m_bValid = true;
    }

    // Null when the user could not be told: the file then gets the folder's security from the start.
    SECURITY_ATTRIBUTES* Attributes() { return m_bValid ? &m_attributes : nullptr; }
    // The DACL of the user alone; null when the user could not be told.
    PACL Acl() { return m_bValid ? reinterpret_cast<PACL>(m_acl.data()) : nullptr; }

private:
    std::vector<unsigned char> m_user;
    std::vector<unsigned char> m_acl;
    SECURITY_DESCRIPTOR m_descriptor{};
    SECURITY_ATTRIBUTES m_attributes{};
    bool m_bValid = false;
};

}  // namespace platform
