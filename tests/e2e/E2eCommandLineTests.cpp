// The command line of an unattended run: an argument that means nothing refuses it, "--set" gives a
// setting for one run, c_pasw_env takes the password from the environment, and the log's lines
// reach a pipe on standard output while the run goes on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/Codepage.h"
#include "tests/e2e/E2eRun.h"

namespace e2e {
namespace {

const char kLine[] = "\tЗаписьЖурналаРегистрации(\"Заказ\", , , Ссылка);";

InsertionTask Task()
{
    return {std::string(kModule) + ".txt", "Процедура ПриЗаписи(Отказ)", kLine, "", true};
}

bool Holds(const std::string& strText, const std::string& strPart)
{
    return strText.find(strPart) != std::string::npos;
}

using E2eCommandLineTest = CProgramTest;

// Nothing is read, saved or run: the one line says which argument, the exit code is 1, and the
// folder holds the project file alone, as it was.
TEST_P(E2eCommandLineTest, AnArgumentThatMeansNothingRefusesTheRunAndWritesNothing)
{
    const struct {
        std::vector<std::string> aArgs;
        const char* pszMessage;  // code page 1251
    } aCases[] = {
        {{"/p", "x.ini", "--dryrun"}, "Неизвестный параметр командной строки \"--dryrun\""},
        {{"/p", "x.ini", "y.ini"}, "Лишний параметр командной строки \"y.ini\": файл проекта уже назван (\"x.ini\")"},
        {{"/p", "x.ini", "--set", "n_timeot=5"},
         "Параметр --set \"n_timeot=5\": настройки n_timeot нет в разделе [values] файла проекта"},
        {{"/p", "x.ini", "--set", "c_pasw=x"},
         "Пароль не задается в командной строке (--set c_pasw), ее видит каждый пользователь компьютера: задайте "
         "в параметре c_pasw_env имя переменной окружения, которая хранит пароль"},
        {{"--set", "n_timeout", "/p", "x.ini"}, "Параметр --set \"n_timeout\" не имеет вида ИМЯ=ЗНАЧЕНИЕ"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszMessage);
        CE2eRun run(GetParam(), "refused");
        run.WriteProject("x.ini", {{"b_dump", "1"}}, {});
        const std::string strProject = run.Bytes("x.ini");
        const ProcessResult result = run.RunWithoutDesktop(c.aArgs);
        ASSERT_FALSE(result.bTimedOut);
        EXPECT_EQ(result.nExitCode, 1);
        EXPECT_EQ(result.strStderr, "Zarnell: error: " +
                                        platform::Cp1251ToUtf8(std::string(c.pszMessage) +
                                                               ": задания не выполнены, ничего не создано.") +
                                        "\n");
        EXPECT_EQ(run.Entries(), std::vector<std::string>{"x.ini"});
        EXPECT_EQ(run.Bytes("x.ini"), strProject);
    }
}

// The run takes the command line's settings over the file's, says so in its log, and leaves the
// file's lines as they were: here the file's switches run no job at all, its limit is refused, and
// it names no report.
TEST_P(E2eCommandLineTest, SettingsGivenForTheRunAreUsedAndTheProjectFileKeepsItsOwn)
{
    CE2eRun run(GetParam(), "set");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
    std::map<std::string, std::string> values = run.Settings("000000", kUser, kPassword);
    values["n_timeout"] = "1e3";
    run.WriteProject("x.ini", values, {Task()});

    const ProcessResult result =
        run.RunZarnell({"--set", "b_dump=1", "/p", "--set=n_timeout=600", "x.ini", "--set", "c_report=ci.xml",
                        "--set", "b_insert=1", "--set", "b_load=1", "--set", "b_update=1"});
    ASSERT_FALSE(result.bTimedOut);
    const std::string strLog = run.Bytes("Zarnell.txt");
    EXPECT_EQ(result.nExitCode, 0) << result.strStderr << platform::Cp1251ToUtf8(strLog);
    EXPECT_EQ(strLog.rfind("Настройки из командной строки: b_dump=1, n_timeout=600, c_report=ci.xml, b_insert=1, "
                           "b_load=1, b_update=1\r\n\r\n1) ",
                           0),
              0u)
        << platform::Cp1251ToUtf8(strLog);
    EXPECT_NE(run.ModuleText(kModule, true).find(kLine), std::string::npos);
    EXPECT_TRUE(run.Exists("ci.xml"));
    // The save of the run wrote the file (the task's check mark), and none of the values given.
    const std::string strAfter = run.Bytes("x.ini");
    for (const char* pszLine : {"\r\nb_dump=0\r\n", "\r\nb_insert=0\r\n", "\r\nb_update=0\r\n", "\r\nn_timeout=1e3\r\n"})
        EXPECT_TRUE(Holds(strAfter, pszLine)) << pszLine << platform::Cp1251ToUtf8(strAfter);
    EXPECT_FALSE(Holds(strAfter, "c_report")) << platform::Cp1251ToUtf8(strAfter);
    EXPECT_FALSE(Holds(strAfter, "600")) << platform::Cp1251ToUtf8(strAfter);

    // A value the file's rule refuses is refused from the command line too, before anything runs.
    const std::string strSaved = run.Bytes("x.ini");
    const ProcessResult refused = run.RunWithoutDesktop({"/p", "x.ini", "--set", "n_timeout=1e3", "--set", "b_dump=1"});
    EXPECT_EQ(refused.nExitCode, 1);
    EXPECT_TRUE(Holds(refused.strStderr, platform::Cp1251ToUtf8("Значение параметра n_timeout \"1e3\" в командной "
                                                                "строке (--set) не является целым числом секунд")))
        << refused.strStderr;
    EXPECT_EQ(run.Bytes("x.ini"), strSaved);
}

// The Designer gets the variable's password; the log and the project file never hold it, and the
// file's own c_pasw (a wrong one here) stays. A variable that is not there refuses the run, naming it.
TEST_P(E2eCommandLineTest, ThePasswordComesFromTheEnvironmentAndIsWrittenNowhere)
{
    const std::string strSecret = "Vr3d-" + std::string(kPassword);
    CE2eRun run(GetParam(), "paswenv");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, strSecret);
    std::map<std::string, std::string> values = run.Settings("010000", kUser, "wrong");
    values["c_pasw_env"] = "ZARNELL_E2E_PASSWORD";
    run.WriteProject("x.ini", values, {});
    {
        // The environment of a Linux process is UTF-8.
        const CScopedVariable password("ZARNELL_E2E_PASSWORD", platform::Cp1251ToUtf8(strSecret));
        const ProcessResult result = run.RunZarnell({"/p", "x.ini"});
        ASSERT_FALSE(result.bTimedOut);
        const std::string strLog = run.Bytes("Zarnell.txt");
        EXPECT_EQ(result.nExitCode, 0) << result.strStderr << platform::Cp1251ToUtf8(strLog);
        EXPECT_FALSE(Holds(strLog, strSecret));
        EXPECT_FALSE(Holds(result.strStdout, platform::Cp1251ToUtf8(strSecret)));
        EXPECT_FALSE(Holds(result.strStderr, platform::Cp1251ToUtf8(strSecret)));
        EXPECT_FALSE(Holds(run.Bytes("x.ini"), strSecret));
        EXPECT_TRUE(Holds(run.Bytes("x.ini"), "\r\nc_pasw=wrong\r\n"));
    }
    const std::string strSaved = run.Bytes("x.ini");
    const ProcessResult refused = run.RunWithoutDesktop({"/p", "x.ini"});
    EXPECT_EQ(refused.nExitCode, 1);
    EXPECT_TRUE(Holds(refused.strStderr, platform::Cp1251ToUtf8("Переменная окружения \"ZARNELL_E2E_PASSWORD\" "
                                                                "(параметр c_pasw_env) не задана")))
        << refused.strStderr;
    EXPECT_EQ(run.Bytes("x.ini"), strSaved);
}

// Standard output in a pipe gets each line of the log as it is written, in UTF-8: the header of the
// job whose Designer hangs is there while the run still waits for it. "--quiet" keeps it empty.
TEST(E2eLinuxProgress, APipeShowsEachJobsHeaderWhileTheRunGoesOn)
{
    CE2eRun run(Flavour::Native, "progress");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
    run.WriteProject("x.ini", run.Settings("011111", kUser, kPassword), {Task()});
    const CScopedVariable hang("ZARNELL_SIM_HANG", "UpdateDBCfg");

    int aPipe[2];
    ASSERT_EQ(pipe(aPipe), 0);
    const std::vector<std::string> argv = run.ZarnellCommand({"/p", "x.ini"});
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setpgid(0, 0);
        dup2(aPipe[1], STDOUT_FILENO);
        close(aPipe[0]);
        close(aPipe[1]);
        if (chdir(run.Dir().c_str()) != 0)
            _exit(127);
        std::vector<char*> args;
        for (const std::string& strArg : argv)
            args.push_back(const_cast<char*>(strArg.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    setpgid(pid, pid);
    close(aPipe[1]);
    // Read until the header of job 5 has come, with a deadline for a run that never shows it.
    const std::string strHeader = platform::Cp1251ToUtf8(" Обновить конфигурацию базы данных\n");
    std::string strOut;
    const auto tDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Holds(strOut, strHeader) && std::chrono::steady_clock::now() < tDeadline) {
        pollfd poll_fd{aPipe[0], POLLIN, 0};
        if (poll(&poll_fd, 1, 1000) <= 0)
            continue;
        char aBuffer[4096];
        const ssize_t nRead = read(aPipe[0], aBuffer, sizeof aBuffer);
        if (nRead <= 0)
            break;
        strOut.append(aBuffer, static_cast<std::size_t>(nRead));
    }
    int nStatus = 0;
    const bool bStillRunning = waitpid(pid, &nStatus, WNOHANG) == 0;
    kill(-pid, SIGKILL);
    waitpid(pid, &nStatus, 0);
    close(aPipe[0]);
    EXPECT_TRUE(bStillRunning) << "the run ended before its last job's header was read";
    EXPECT_TRUE(Holds(strOut, strHeader)) << strOut;
    for (const char* pszHeader : {"\n1) ", "\n2) ", "\n3) ", "\n4) ", "\n5) "})
        EXPECT_TRUE(Holds(strOut, pszHeader)) << pszHeader << strOut;
    // What the pipe got is what the log got, LF for CR LF, UTF-8 for 1251.
    std::string strLog = run.Bytes("Zarnell.txt");
    std::string strLf;
    for (char ch : strLog) {
        if (ch != '\r')
            strLf += ch;
    }
    EXPECT_EQ(strOut.substr(0, platform::Cp1251ToUtf8(strLf).size()), platform::Cp1251ToUtf8(strLf));
}

TEST_P(E2eCommandLineTest, QuietKeepsStandardOutputEmptyAndProgressFillsIt)
{
    CE2eRun run(GetParam(), "quiet");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
    run.WriteProject("x.ini", run.Settings("010000", kUser, kPassword), {});
    const ProcessResult quiet = run.RunZarnell({"/p", "x.ini", "--quiet"});
    EXPECT_EQ(quiet.nExitCode, 0) << quiet.strStderr;
    EXPECT_EQ(quiet.strStdout, "");
    const ProcessResult progress = run.RunZarnell({"--quiet", "/p", "x.ini", "--progress"});
    EXPECT_EQ(progress.nExitCode, 0) << progress.strStderr;
    EXPECT_TRUE(Holds(progress.strStdout, "\n1) ")) << progress.strStdout;
    EXPECT_TRUE(Holds(progress.strStdout, platform::Cp1251ToUtf8("Программа завершилась с кодом 0 (успех)")))
        << progress.strStdout;
}

INSTANTIATE_TEST_SUITE_P(Programs, E2eCommandLineTest, ::testing::Values(Flavour::Native, Flavour::Wine),
                         [](const ::testing::TestParamInfo<Flavour>& param) { return FlavourName(param.param); });

}  // namespace
}  // namespace e2e
