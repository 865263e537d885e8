// CIniFile: the in-memory INI document of the project file, bound to one path.
//
// Sections, entries and comments are kept in file order. Texts are code page 1251 byte strings and
// are never converted, trimmed, quoted or unescaped. Section and entry names compare through
// FoldCase: Latin letters without regard to case, every other byte exactly.
#pragma once

#include <cstddef>
#include <cstdint>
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
    [[nodiscard]] bool Load();
    // True when the last Load stopped at a line it rejects (the rest of the file was not read).
    bool StoppedAtRejectedLine() const { return m_bStoppedAtRejectedLine; }
    // Writes the whole store to the path, replacing the file in one step through a temporary file
    // beside it (platform::WriteFileReplacing: permissions kept, a link followed). False when the
    // file cannot be written (no write permission, the read-only attribute), when the store could not
    // be written whole or the name could not be moved; the file at the path is then untouched and
    // the temporary file removed.
    [[nodiscard]] bool Save();

    unsigned GetSectionCount() const;
    // iSection must be below the section count.
    unsigned GetEntryCount(unsigned iSection) const;
    // Index of the first matching section / entry, -1 when none (or the section index is out of range).
    long FindSection(const std::string& strSection) const;
    long FindEntry(unsigned iSection, const std::string& strEntry) const;
    // True when the section exists and holds the entry (even with an empty value).
    bool HasEntry(const std::string& strSection, const std::string& strEntry) const;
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
    // The places of names in a list of names (the section names, or one section's entry names):
    // each name of the list maps to the place of the first name equal to it, names comparing as
    // FoldCase compares them (FoldCase(a) == FoldCase(b)). The names stay in the list only; the
    // index is an open-addressing table of their hashes and places, probed linearly, at most half
    // full. A project holds as many entries a section as it has tasks, and looks every task up by
    // name on each start, save and job 2: a scan of the list would make each of those quadratic.
    class NameIndex {
    public:
        explicit NameIndex(bool bFold) : m_bFold(bFold) {}
        // The place of the first name of aNames equal to strName, -1 when there is none.
        long Find(const std::vector<std::string>& aNames, const std::string& strName) const;
        // Records aNames[iPlace], unless a name equal to it is recorded already: the first stays.
        void Add(const std::vector<std::string>& aNames, unsigned iPlace);
        // Forgets the name at iPlace, still in aNames and recorded, before it leaves the list; the
        // places after it move one towards the front.
        void RemoveAt(const std::vector<std::string>& aNames, unsigned iPlace);
        void Clear();

    private:
        struct Slot {
            std::uint32_t nHash = 0;
            std::uint32_t nPlacePlusOne = 0;  // 0: the slot is free
        };
        std::uint32_t Hash(const std::string& strName) const;
        bool Same(const std::string& strLeft, const std::string& strRight) const;
        // The slot holding place iPlace of a name of that hash; the table's size when none does.
        std::size_t SlotOf(std::uint32_t nHash, unsigned iPlace) const;
        void Grow();

        std::vector<Slot> m_aSlots;  // a power of two of them, or none
        std::size_t m_nCount = 0;
        bool m_bFold;
    };

    bool m_bCaseInsensitive = true;
    std::string m_strPath;
    std::vector<IniSection> m_aSections;
    std::vector<std::string> m_aSectionNames;
    // Beside the ordered lists, which keep the file order and stay the truth.
    NameIndex m_sectionIndex{m_bCaseInsensitive};
    std::vector<NameIndex> m_aEntryIndexes;  // one a section, in the order of m_aSections
    std::vector<std::string> m_aFileComments;
    bool m_bStoppedAtRejectedLine = false;
};
