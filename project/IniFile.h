// CIniFile: the in-memory INI document of the project file, bound to one path.
//
// Sections, entries and comments are kept in file order. Texts are code page 1251 byte strings and
// are never converted, trimmed, quoted or unescaped. Section and entry names compare through
// FoldCase: Latin letters without regard to case, every other byte exactly.
#pragma once

#include <string>
#include <vector>

struct IniSection {
    std::vector<std::string> aNames;
    std::vector<std::string> aValues;    // value i belongs to name i
    std::vector<std::string> aComments;
};

class CIniFile {
public:
    explicit CIniFile(const std::string& strPath = std::string());
    virtual ~CIniFile() = default;

    void SetPath(const std::string& strPath);
    const std::string& GetPath() const { return m_strPath; }
    // Empties sections, names and file comments; path and case flag stay.
    void Clear();

    // Reads the file at the path and merges it into the store. Lines end at LF, CR LF or a lone CR.
    // False when the file cannot be opened (store unchanged), when it stops at a rejected line (the
    // line "Failing on char %d\n" goes to standard output, what was read before stays), and when
    // the store holds no section at the end. A line is rejected when it begins with a byte outside
    // 0x20..0x7E (the diagnostic gives that byte), and when it is a header with one bracket: its
    // first ";", "#", "[" or "=" is a "[" with no "]" after it, or it has none of them but a "]"
    // (the diagnostic gives the bracket, 91 or 93).
    bool Load();
    // True when the last Load stopped at a line it rejects (the rest of the file was not read).
    bool StoppedAtRejectedLine() const { return m_bStoppedAtRejectedLine; }
    // Writes the whole store to the path, replacing the file in one step through a temporary file
    // beside it (platform::WriteFileReplacing: permissions kept, a link followed). False when the
    // file cannot be written (no write permission, the read-only attribute), when the store could not
    // be written whole or the name could not be moved; the file at the path is then untouched and
    // the temporary file removed.
    bool Save();

    unsigned GetSectionCount() const;
    // iSection must be below the section count.
    unsigned GetEntryCount(unsigned iSection) const;
    // Index of the first matching section / entry, -1 when none (or the section index is out of range).
    long FindSection(const std::string& strSection) const;
    long FindEntry(unsigned iSection, const std::string& strEntry) const;
    // Appends a section without a duplicate check; returns its index.
    unsigned AddSection(const std::string& strSection);

    // Out-of-range indices give the empty text / the default.
    std::string GetEntryName(unsigned iSection, unsigned iEntry) const;
    std::string GetEntryValue(unsigned iSection, unsigned iEntry, const std::string& strDefault) const;
    std::string GetSectionName(unsigned iSection) const;

    std::string GetString(const std::string& strSection, const std::string& strEntry,
                          const std::string& strDefault) const;
    // The value as a decimal integer: leading white space skipped, an optional sign, the digits up
    // to the first non-digit; no digits give 0; a missing entry gives nDefault.
    int GetInt(const std::string& strSection, const std::string& strEntry, int nDefault) const;

    // Sets an entry, creating section and entry when bCreate; false when they are missing and
    // bCreate is false. An existing entry keeps its name as first written and its position.
    bool SetString(const std::string& strSection, const std::string& strEntry, const std::string& strValue,
                   bool bCreate);
    bool SetInt(const std::string& strSection, const std::string& strEntry, int nValue);
    // Removes an entry; the section stays. False when section or entry does not exist.
    bool DeleteEntry(const std::string& strSection, const std::string& strEntry);

    void AddFileComment(const std::string& strText);
    bool AddSectionComment(unsigned iSection, const std::string& strText);
    bool AddSectionComment(const std::string& strSection, const std::string& strText);
    const std::vector<std::string>& GetFileComments() const { return m_aFileComments; }
    const IniSection* GetSection(unsigned iSection) const;

    std::string FoldCase(std::string strText) const;

private:
    bool SameName(const std::string& strStored, const std::string& strWanted) const;

    bool m_bCaseInsensitive = true;
    std::string m_strPath;
    std::vector<IniSection> m_aSections;
    std::vector<std::string> m_aSectionNames;
    std::vector<std::string> m_aFileComments;
    bool m_bStoppedAtRejectedLine = false;
};
