// What the stand-in Designer keeps: users, the configuration being edited and the database
// configuration that was last applied, and the configuration extensions, each with the same pair. Names are code page 1251 like every text of ours; module
// texts are kept as the UTF-8 bytes of the module, line ends CR LF, so no character is ever lost.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace designersim {

class CSimModule {
public:
    std::string m_strName;  // «Документ.Заказ.МодульОбъекта»
    std::string m_strText;  // UTF-8 without byte-order mark

    bool operator==(const CSimModule& other) const
    {
        return m_strName == other.m_strName && m_strText == other.m_strText;
    }
};

// Modules by name. Names are unique without regard to letter case (code page 1251 rules), as the
// platform's object names are; the modules are kept in the order of their upper-cased names.
class CSimConfiguration {
public:
    const std::vector<CSimModule>& Modules() const { return m_modules; }
    bool IsEmpty() const { return m_modules.empty(); }

    // The module of that name in any letter case; null when there is none.
    const CSimModule* Find(const std::string& strName) const;

    // Replaces the text of the module of that name (keeping the name as first stored) or adds it.
    void SetModule(const std::string& strName, const std::string& strText);

    bool operator==(const CSimConfiguration& other) const { return m_modules == other.m_modules; }
    bool operator!=(const CSimConfiguration& other) const { return !(*this == other); }

private:
    // Where the module of an upper-cased name is, or would be inserted.
    std::size_t PositionOf(const std::string& strKey) const;

    std::vector<CSimModule> m_modules;
    std::vector<std::string> m_keys;  // the upper-cased names, in step with m_modules
};

class CSimUser {
public:
    std::string m_strName;
    std::string m_strPassword;
};

// A configuration extension: a configuration of its own beside the infobase's, with its own database
// configuration, applied on top of the infobase's. Whether it can be applied is not worked out here
// from its modules: the tests mark an extension that cannot be (README.md, /sim-mark-extension).
class CSimExtension {
public:
    std::string m_strName;  // «Исправления», as first stored
    CSimConfiguration m_config;
    CSimConfiguration m_dbConfig;
    bool m_bApplicable = true;

    bool operator==(const CSimExtension& other) const
    {
        return m_strName == other.m_strName && m_config == other.m_config && m_dbConfig == other.m_dbConfig &&
               m_bApplicable == other.m_bApplicable;
    }
};

// Whether a name can be the name of an extension, as the platform's object names: a letter (Latin
// or Cyrillic of code page 1251) or "_" first, then letters, digits and "_".
bool IsExtensionName(const std::string& strName);

class CSimInfobase {
public:
    // No users: the infobase asks nobody for a name, as a platform infobase without users does.
    std::vector<CSimUser> m_users;
    CSimConfiguration m_config;
    CSimConfiguration m_dbConfig;
    // In the order of their upper-cased names; names are unique without regard to letter case
    // (code page 1251 rules), as the platform matches extension names.
    std::vector<CSimExtension> m_extensions;

    // The extension of that name in any letter case; null when there is none.
    CSimExtension* FindExtension(const std::string& strName);
    const CSimExtension* FindExtension(const std::string& strName) const;

    // A new empty extension of that name, at its place in the order; the caller makes sure that
    // none of that name is there yet.
    CSimExtension& AddExtension(const std::string& strName);

    // True when the name (any letter case) and the password (exactly) belong to one user, or when
    // the infobase has no users at all.
    bool Authenticates(const std::string& strUser, const std::string& strPassword) const;
};

}  // namespace designersim
