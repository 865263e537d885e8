// The project file: where it lives, how the settings come from it and go back into it.
#include "app/MyZarnellDlg.h"
#include "platform/Platform.h"
#include "project/TextValues.h"
#include "ui/WindowSeam.h"

namespace {

const char* const kValues = "values";

// A file that exists but whose reading stopped early is about to be replaced by the part that was
// read. Its bytes are kept beside it under the program's name for backup copies (name + "0") first,
// so the user's tasks after the rejected line can be recovered. A missing or empty file has nothing
// to keep. The file written next always reads back in full, so a later run never gets here again
// with it and never replaces the copy with a shortened file.
void KeepUnreadableProject(const std::string& strPath)
{
    std::string strBytes;
    if (platform::ReadWholeFile(strPath, strBytes) && !strBytes.empty())
        platform::CopyFile(strPath, strPath + "0");
}

bool IsPathSeparator(char ch)
{
    return ch == '\\' || ch == '/';
}

// The longest working copy of a path EnsureDirectory shortens (the MAX_PATH buffer of the system
// call, less its terminating zero).
constexpr std::size_t kMaxWorkingPath = 259;

}  // namespace

void CMyZarnellDlg::LoadProject()
{
    m_strStartDir = platform::GetCurrentDirectory();
    if (m_strProjectFile.empty())
        m_strProjectFile = "Zarnell.ini";
    // Joined whatever the name holds: a name with a drive or a leading backslash gives a path that
    // does not exist, and the project then starts as a new one that cannot be saved.
    const std::string strFullPath = m_strStartDir + "\\" + m_strProjectFile;
    SetWindowText("Zarnell [" + m_strProjectFile + "]");

    m_iniProject.SetPath(strFullPath);
    m_iniProject.Clear();
    if (!m_iniProject.Load()) {
        KeepUnreadableProject(strFullPath);
        AfxMessageBox("Не найден \"" + m_strProjectFile + "\" файл, создан новый.", MsgOk);
        m_iniProject.SetString("header", "ver", "1.0.0.1", true);
        m_iniProject.Save();
    }

    c_path_exe = Trim(m_iniProject.GetString(kValues, "c_path_exe", std::string()));
    c_path_1cd = Trim(m_iniProject.GetString(kValues, "c_path_1cd", std::string()));
    c_path_mod = Trim(m_iniProject.GetString(kValues, "c_path_mod", std::string()));
    c_path_cfg = Trim(m_iniProject.GetString(kValues, "c_path_cfg", std::string()));
    c_name = Trim(m_iniProject.GetString(kValues, "c_name", std::string()));
    c_pasw = Trim(m_iniProject.GetString(kValues, "c_pasw", std::string()));
    if (c_path_exe.empty())
        c_path_exe = kRequiredField;
    if (c_path_1cd.empty())
        c_path_1cd = kRequiredField;
    if (c_path_mod.empty())
        c_path_mod = m_strStartDir + "\\_Modules";

    b_dump = m_iniProject.GetInt(kValues, "b_dump", 0);
    b_insert = m_iniProject.GetInt(kValues, "b_insert", 0);
    b_load = m_iniProject.GetInt(kValues, "b_load", 0);
    b_check = m_iniProject.GetInt(kValues, "b_check", 0);
    b_update = m_iniProject.GetInt(kValues, "b_update", 0);
    b_loadcf = m_iniProject.GetInt(kValues, "b_loadcf", 0);
    // A negative limit means as little as none.
    n_timeout = m_iniProject.GetInt(kValues, "n_timeout", 0);
    if (n_timeout < 0)
        n_timeout = 0;
}

void CMyZarnellDlg::SaveProject(bool bTakeControls)
{
    if (bTakeControls)
        UpdateData(true);

    c_path_exe = Trim(c_path_exe);
    c_path_1cd = Trim(c_path_1cd);
    c_path_mod = Trim(c_path_mod);
    c_path_cfg = Trim(c_path_cfg);
    c_name = Trim(c_name);
    c_pasw = Trim(c_pasw);
    // The placeholder is only what an empty required box shows; it is never a stored value.
    if (c_path_exe == kRequiredField)
        c_path_exe.clear();
    if (c_path_1cd == kRequiredField)
        c_path_1cd.clear();

    // The dump directory exists after every save; a failure shows later in the job that needs it.
    EnsureDirectory(c_path_mod);

    m_iniProject.SetString(kValues, "c_path_exe", c_path_exe, true);
    m_iniProject.SetString(kValues, "c_path_1cd", c_path_1cd, true);
    m_iniProject.SetString(kValues, "c_path_mod", c_path_mod, true);
    m_iniProject.SetString(kValues, "c_path_cfg", c_path_cfg, true);
    m_iniProject.SetString(kValues, "c_name", c_name, true);
    m_iniProject.SetString(kValues, "c_pasw", c_pasw, true);

    m_iniProject.SetInt(kValues, "b_dump", b_dump);
    m_iniProject.SetInt(kValues, "b_insert", b_insert);
    m_iniProject.SetInt(kValues, "b_load", b_load);
    m_iniProject.SetInt(kValues, "b_check", b_check);
    m_iniProject.SetInt(kValues, "b_update", b_update);
    m_iniProject.SetInt(kValues, "b_loadcf", b_loadcf);
    // Written where the file has it or a limit is set, so a project without one stays as it was.
    const long iValues = m_iniProject.FindSection(kValues);
    if (n_timeout != 0 || (iValues >= 0 && m_iniProject.FindEntry(static_cast<unsigned>(iValues), "n_timeout") >= 0))
        m_iniProject.SetInt(kValues, "n_timeout", n_timeout);

    // Keyed by the row's task number in its plain decimal form, whatever form the "file" key has.
    for (int nRow = 0; nRow < m_listTasks.GetItemCount(); ++nRow)
        m_iniProject.SetInt("check", IntToText(m_listTasks.GetItemTag(nRow)), m_listTasks.GetCheck(nRow) ? 1 : 0);

    // A failed save is not reported: the values stay in memory for a later save.
    m_iniProject.Save();
}

// Each pass creates the topmost missing directory of the path, until the path itself can be
// created. A directory that exists already gives false, as every attempt up to the drive fails.
//
// Both "\" and "/" count as separators when the working copy is shortened: the program builds its
// paths with backslashes, but on POSIX the start directory itself is a "/" path. Shortening stops
// at the first two characters ("C:" of a drive path; "/x" of a POSIX path, whose root "/" exists
// anyway).
bool CMyZarnellDlg::EnsureDirectory(const std::string& strPath)
{
    // Every successful pass creates one directory of the path, so there are never more passes than
    // the path has characters; the bound only guards against a file system that says yes and keeps
    // nothing.
    for (std::size_t nPass = 0; nPass <= strPath.size(); ++nPass) {
        if (platform::CreateDirectory(strPath))
            return true;
        if (strPath.size() > kMaxWorkingPath)
            return false;
        std::string strCopy = strPath;
        while (!platform::CreateDirectory(strCopy)) {
            if (strCopy.empty())
                return false;
            strCopy.pop_back();
            while (strCopy.size() > 2 && !IsPathSeparator(strCopy.back()))
                strCopy.pop_back();
            if (strCopy.size() <= 2 && (strCopy.empty() || !IsPathSeparator(strCopy.back())))
                return false;
        }
    }
    return false;
}
