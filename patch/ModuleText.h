// Module text files: read once as raw bytes, matched in code page 1251, written back without losing
// a byte.
//
// A module file is read whole into memory and never decoded as a whole. Each line keeps its bytes
// exactly as they are in the file; what the insertion needs in code page 1251 is derived from those
// bytes on demand (the comparison form, the fingerprint test), and the lines that are not replaced
// are written back from the same bytes. So nothing that code page 1251 lacks can be lost.
//
// The form of the file is decided from its first bytes:
//
//   EF BB BF                  UTF-8 with the byte-order mark, the form the Designer dumps.
//   FF FE / FE FF             UTF-16 little / big endian with its mark.
//   no mark, holds a NUL byte UTF-16 without a mark, when the size is even: little endian when more
//   and has an even size      NUL bytes stand at odd offsets than at even ones, else big endian.
//                             Text never holds NUL, UTF-16 of Cyrillic or Latin text always does.
//   no mark, valid UTF-8      UTF-8 (pure ASCII included).
//   anything else             code page 1251 bytes.
//
// Written back: UTF-8 always begins with the mark (a file without it gets it, so that the Designer
// reads an inserted Cyrillic block as UTF-8 and not in the ANSI code page); UTF-16 keeps its mark,
// or its absence, and its byte order; code page 1251 gets no mark. The inserted text is converted
// from code page 1251 to the file's form; every line end written is CR LF in that form.
//
// Lines end at LF (in UTF-16 the code unit 000A). One CR directly before the LF, or as the very last
// unit of the file, belongs to the line end. Bytes after the last LF form one more line. A byte-order
// mark is not part of the first line. A UTF-16 file of odd size keeps its last byte in its last line.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/Platform.h"

enum class ModuleForm { Cp1251, Utf8, Utf16Le, Utf16Be };

// One line of a module text: offsets into the raw bytes.
struct ModuleLine {
    std::size_t nStart = 0;    // first byte of the line
    std::size_t nLength = 0;   // bytes of the line without its line end
    std::size_t nEndSize = 0;  // bytes of its line end (0 for a last line without one)
};

class CModuleText {
public:
    // Reads the whole file as raw bytes and decides its form. False when it cannot be opened or
    // read to the end; the object is then empty.
    bool Read(const std::string& strPath);
    // Takes bytes as if they had been read from a file.
    void SetBytes(std::string strBytes);

    ModuleForm Form() const { return m_form; }
    const std::string& Bytes() const { return m_strBytes; }
    // The byte-order mark the file had (empty when none).
    std::string ReadMark() const { return m_strBytes.substr(0, m_nBodyStart); }

    // Walks the lines: start with nPos = 0; each call gives the next line and advances nPos.
    // False after the last line.
    bool NextLine(std::size_t& nPos, ModuleLine& line) const;
    // One line, without its line end, in UTF-8 whatever the file's form (code page 1251 bytes
    // converted, UTF-16 units decoded, UTF-8 as it stands).
    std::string LineInUtf8(const ModuleLine& line) const;

    // True when some line, taken in code page 1251 (a character the page lacks counts as "?"),
    // contains strFingerprint. strFingerprint is a fingerprint: decimal digits only, so it can
    // neither span a line end nor meet a byte of a multi-byte character, and the test is made on
    // the raw bytes without converting any line.
    bool HoldsFingerprint(const std::string& strFingerprint) const;

    // The combined text of the whole module: for every line NormalizeText of its code page 1251
    // form followed by the line mark 0xAE. A character the page lacks, a malformed byte, and a "®"
    // that stands in the module line itself each become a space instead. Normalisation removes
    // every space from an anchor, so these match nothing, and since they are not the line mark the
    // mark count before a position is still the number of true line ends before it.
    std::string ComparisonForm() const;
    // The same for one line, appended to strCombined.
    void AppendComparisonForm(const ModuleLine& line, std::string& strCombined) const;
    // The combined text that a code page 1251 text takes once written into this module: converted
    // to the module's form and split into lines as the module's own are, so that an inserted block
    // compares with the module's lines byte for byte ("®" and all).
    std::string ComparisonFormOf(const std::string& strCp1251) const;

    // Code page 1251 text converted to the file's form.
    std::string Encode(const std::string& strCp1251) const;
    // The mark that a rewritten file begins with.
    std::string WrittenMark() const;

private:
    void DecideForm();

    std::string m_strBytes;
    std::size_t m_nBodyStart = 0;
    ModuleForm m_form = ModuleForm::Utf8;
};

// The combined text of a module built in blocks of lines, only as far as the searches need it: an
// anchor found in the middle of a large module spares the comparison of everything after it.
class CComparisonText {
public:
    explicit CComparisonText(const CModuleText& text);

    // The position of the first occurrence of strNeedle in the combined text of the whole module,
    // std::string::npos when there is none.
    std::size_t Find(const std::string& strNeedle);
    // The line marks before nEnd, a position inside what has been built.
    long long LineMarksBefore(std::size_t nEnd) const;
    // Builds the rest of the module's combined text.
    void Complete();
    const std::string& Built() const { return m_strText; }

private:
    // Appends the next block of lines; false when no line was left.
    bool Grow();

    const CModuleText& m_text;
    std::string m_strText;
    std::size_t m_nPos = 0;  // where the next line of the module starts
};

// Writes the new text of a module: the mark, then lines of the source and inserted texts. Lines
// that are copied keep their bytes; runs of lines that already end in CR LF go out as one write.
// Any failed write, and a failed close, make Close() report failure, so a short file is never
// taken for a complete one.
class CModuleWriter {
public:
    explicit CModuleWriter(const CModuleText& source) : m_source(source) {}
    ~CModuleWriter();
    CModuleWriter(const CModuleWriter&) = delete;
    CModuleWriter& operator=(const CModuleWriter&) = delete;

    // Creates or truncates the file and writes the mark. strPermissionsOf: the file whose name the
    // new one is to take, whose permissions it gets before anything is written
    // (platform::TakeReplacedFilePermissions); empty for none. False when it cannot be created or
    // cannot get them.
    bool Create(const std::string& strPath, const std::string& strPermissionsOf = std::string());
    // A second file that receives the same bytes from here on (the load copy, staged elsewhere and
    // neither closed nor synced here), so that its bytes come from memory, not from the disk. Given
    // right after Create, it gets the mark too.
    void CopyTo(std::FILE* pCopy) { m_pCopy = pCopy; }
    // A line of the source followed by CR LF.
    void WriteLine(const ModuleLine& line);
    // Code page 1251 text, converted to the source's form.
    void WriteText(const std::string& strCp1251);
    // Flushes and closes. False when anything could not be written to the file itself.
    bool Close();
    // True when a write to the second file failed.
    bool CopyFailed() const { return m_bCopyFailed; }

private:
    void Flush();
    void Put(const char* pData, std::size_t nSize);

    const CModuleText& m_source;
    platform::FilePtr m_file;
    std::string m_strCrLf;
    std::size_t m_nPendingStart = 0;  // a run of source bytes not yet written
    std::size_t m_nPendingEnd = 0;
    bool m_bFailed = false;
    std::string m_strMark;  // the mark, until the first bytes go out
    std::FILE* m_pCopy = nullptr;
    bool m_bCopyFailed = false;
};
