// The run-all pipeline: the switched-on jobs in their fixed order, the rollback that fits a failed
// job, and the run log.
#include <cstdint>
#include <string>

#include "app/FormatElapsed.h"
#include "app/JobSwitch.h"
#include "app/MyZarnellDlg.h"
#include "platform/Platform.h"

namespace {

enum class Undo { None, Insertions, Config };

struct PipelineJob {
    const char* pszNumber;
    int CMyZarnellDlg::*pSwitch;
    const char* pszTitle;
    void (CMyZarnellDlg::*pJob)();
    Undo undo;
};

const PipelineJob kJobs[] = {
    {"0", &CMyZarnellDlg::b_loadcf, " Загрузить конфигурацию из файла (cf)\n", &CMyZarnellDlg::JobLoadCf, Undo::Config},
    {"1", &CMyZarnellDlg::b_dump, " Выгрузить файлы конфигурации...\n", &CMyZarnellDlg::JobDump, Undo::None},
    {"2", &CMyZarnellDlg::b_insert, " Изменить файлы конфигурации...\n", &CMyZarnellDlg::JobInsert, Undo::Insertions},
    {"3", &CMyZarnellDlg::b_load, " Загрузить файлы конфигурации...\n", &CMyZarnellDlg::JobLoadFiles, Undo::Config},
    {"4", &CMyZarnellDlg::b_check, " Синтаксическая проверка модулей\n", &CMyZarnellDlg::JobCheckModules, Undo::Config},
    {"5", &CMyZarnellDlg::b_update, " Обновить конфигурацию базы данных\n", &CMyZarnellDlg::JobUpdateDbCfg, Undo::Config},
};

std::string TimeNow()
{
    return platform::FormatLocalTime(platform::CalendarSeconds(), "%H:%M:%S");
}

}  // namespace

void CMyZarnellDlg::RunAll()
{
    // The pauses between the steps (1 ms after each file the clearings remove, 10 ms after each
    // command shown, 100 ms between the renames of job 2) last what they say for the whole run,
    // not whole ticks of the system's default timer.
    const platform::CFineTimer fineTimer;
    SaveProject(true);
    if (!m_runLog.Open(m_strLogFile)) {
        AfxMessageBox("Ошибка создания лог файла Zarnell.txt!", MsgIconError);
        m_nExitCode = 1;
        return;
    }
    m_bJobOk = true;
    m_nExitCode = 0;
    const std::int64_t tStart = platform::CalendarSeconds();
    CWaitCursor waitCursor;

    bool bAnySwitch = false;
    for (const PipelineJob& job : kJobs)
        bAnySwitch = bAnySwitch || IsSwitchOn(this->*job.pSwitch);
    if (!bAnySwitch) {
        if (m_bBatch)
            m_runLog.Write("Нет выбранных заданий!");
        else
            AfxMessageBox("Нет выбранных заданий!", MsgIconError);
        m_nExitCode = 1;
        m_runLog.Close();
        m_bJobOk = false;
        return;
    }

    // Each switch is read when its job comes up: job 3 may have switched off the jobs after it.
    for (const PipelineJob& job : kJobs) {
        if (!IsSwitchOn(this->*job.pSwitch))
            continue;
        m_runLog.Write(std::string("\n") + job.pszNumber + ") " + TimeNow() + job.pszTitle);
        (this->*job.pJob)();
        if (m_bJobOk)
            continue;
        // The rollbacks report to the log as long as m_bJobOk is set.
        if (job.undo == Undo::Config) {
            m_bJobOk = true;
            RollbackConfig();
            m_bJobOk = false;
        } else if (job.undo == Undo::Insertions) {
            m_bJobOk = true;
            m_runLog.Write("\nОткат изменений...\n");
            RollbackInsertions();
            m_bJobOk = false;
        }
        break;
    }

    if (m_bJobOk) {
        m_strCmdLine = "Задание выполнено успешно. Лог файл \"Zarnell.txt\"";
        if (m_bBatch)
            m_runLog.Write("\nПрограмма завершилась с кодом 0 (успех)");
    } else {
        m_strCmdLine = "Ошибка выполнения задания, смотреть лог файл!";
        if (m_bBatch)
            m_runLog.Write("\nПрограмма завершилась с кодом 1 (ошибка)");
        m_nExitCode = 1;
    }
    m_strElapsed = FormatElapsed(platform::CalendarSeconds() - tStart);
    m_runLog.Write(" --- " + TimeNow() + " ---\n");
    m_runLog.Close();
    m_bJobOk = false;
    UpdateData(false);
}
