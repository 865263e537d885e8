// Zarnell.exe as a user meets it: real windows under Wine, driven from outside.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/gui/GuiFixture.h"

namespace gui {
namespace {

const std::string kAbout = "О проекте Zarnell";

// The build of the program whose unattended boxes close after 3 s (ZARNELL_TEST_BOX_WAIT_MS).
const char kShortWaitProgram[] = "tests/gui/zarnell_short_wait.exe";
constexpr int kShortWaitMs = 3000;

using ZarnellGuiDriver = std::function<DriveResult(const std::vector<std::string>&)>;

// Milliseconds until no window with the caption of Zarnell's message boxes is shown any more, or
// -1 when one still is after nDeadlineMs.
int MillisecondsUntilNoBox(const ZarnellGuiDriver& drive, int nDeadlineMs)
{
    const auto start = std::chrono::steady_clock::now();
    if (drive({"wait-gone", "--window", "Zarnell", "--timeout-ms", std::to_string(nDeadlineMs)}).nExitCode != 0)
        return -1;
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// An unattended start where a person can see the box: the box is shown, waits its time for an
// answer, then closes by itself with its default answer, and the run goes on (here: the new
// project is written and the run without jobs fails). Not before its time, and not much after.
TEST_F(ZarnellGui, UnattendedBoxClosesItselfAfterItsTime)
{
    // No project caption: the driver's commands are then not limited to the program's process, which
    // ends soon after its box has closed.
    Start({"/p", "new.ini"}, "", kShortWaitProgram);
    EXPECT_EQ("Не найден \"new.ini\" файл, создан новый.", Do({"read-box", "--caption", "Zarnell", "--timeout-ms", "20000"}));
    const auto shown = std::chrono::steady_clock::now();
    EXPECT_EQ("1\tОК", Do({"box-buttons", "--caption", "Zarnell"}));
    EXPECT_FALSE(Exists(Path("new.ini"))) << "the run waits while the box is shown";
    ZarnellGuiDriver drive = [this](const std::vector<std::string>& args) { return Try(args); };
    const int nGoneMs = MillisecondsUntilNoBox(drive, 20000);
    const int nShownMs = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - shown).count());
    ASSERT_GE(nGoneMs, 0) << "the box did not close by itself";
    // The box was seen some time before "shown"; a driver command takes up to a few hundred ms.
    EXPECT_GE(nShownMs, kShortWaitMs - 1500) << "closed before its time";
    EXPECT_LE(nShownMs, kShortWaitMs + 5000) << "closed long after its time";
    EXPECT_EQ(1, WaitExit());
    EXPECT_EQ(0u, ReadBytes(Path("new.ini")).rfind("[header]\r\nver=1.0.0.1\r\n\r\n[values]\r\n", 0));
    EXPECT_EQ("Нет выбранных заданий!", ReadCp1251("Zarnell.txt"));
}

// The same program started with a window: its box waits for the user however long it takes.
TEST_F(ZarnellGui, WindowStartBoxWaitsForItsAnswer)
{
    Start({"new.ini"}, "new.ini", kShortWaitProgram);
    EXPECT_EQ("Не найден \"new.ini\" файл, создан новый.", Do({"read-box", "--caption", "Zarnell", "--timeout-ms", "20000"}));
    ZarnellGuiDriver drive = [this](const std::vector<std::string>& args) { return Try(args); };
    EXPECT_EQ(-1, MillisecondsUntilNoBox(drive, kShortWaitMs + 3000))
        << "the box of a window start closed by itself";
    EXPECT_EQ("Не найден \"new.ini\" файл, создан новый.", Answer(1));
    Do({"wait-window", "--window", MainCaption()});
    Do({"close", "--window", MainCaption()});
    EXPECT_EQ(kSaveQuestion, Answer(kNo));
    EXPECT_EQ(0, WaitExit());
}

TEST_F(ZarnellGui, StartWithoutProjectShowsTheMessageThenThePlaceholders)
{
    Start({}, "Zarnell.ini");
    EXPECT_EQ("Не найден \"Zarnell.ini\" файл, создан новый.", Answer(1));
    Do({"wait-window", "--window", MainCaption()});

    EXPECT_EQ(kRequired, Text(MainCaption(), 1000));
    EXPECT_EQ(kRequired, Text(MainCaption(), 1002));
    EXPECT_EQ(WinDir() + "\\_Modules", Text(MainCaption(), 1004));
    for (int nCtrlId : {1019, 1006, 1007, 1009, 1012})
        EXPECT_EQ("", Text(MainCaption(), nCtrlId)) << "control " << nCtrlId;
    for (int nCtrlId : {1036, 1010, 1022, 1013, 1015, 1017})
        EXPECT_EQ("0", Do({"get-check", "--window", MainCaption(), "--id", std::to_string(nCtrlId)})) << nCtrlId;
    EXPECT_TRUE(Rows().empty());

    // Columns: four of two units, one of one unit and the "000" column; together the list's width
    // less the remainder of the division by 9.
    const std::vector<std::string> aColumns =
        SplitLines(Do({"columns", "--window", MainCaption(), "--id", "1021"}));
    ASSERT_EQ(6u, aColumns.size());
    const std::vector<std::string> aHeadings{"  Файл ", "  Строка 1 ", "  Вставка  ", "  Строка 2 ", "Статус", ""};
    std::vector<int> aWidths;
    for (std::size_t i = 0; i < aColumns.size(); ++i) {
        const std::vector<std::string> aFields = SplitTabs(aColumns[i]);
        ASSERT_EQ(2u, aFields.size());
        EXPECT_EQ(aHeadings[i], aFields[1]);
        aWidths.push_back(std::stoi(aFields[0]));
    }
    const int nUnit = aWidths[4];
    EXPECT_GT(nUnit, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(2 * nUnit, aWidths[i]);
    const int nListWidth = Width(Do({"rect", "--window", MainCaption(), "--id", "1021"}));
    const int nLast = aWidths[5];
    EXPECT_EQ((nListWidth - nLast) / 9, nUnit);
    EXPECT_EQ(nListWidth - (nListWidth - nLast) % 9, 9 * nUnit + nLast);
    Shot(MainCaption(), "main-window");

    // The system menu ends with the About entry below a separator (the picture shows it; another
    // process cannot read a menu under Wine), and its command 16 opens the About box.
    Do({"open-system-menu", "--window", MainCaption()});
    Shot(MainCaption(), "main-window-system-menu", true);
    Do({"close-menus", "--window", MainCaption()});
    Do({"no-box", "--caption", "Zarnell"});
    Do({"syscommand", "--window", MainCaption(), "--command", "16"});
    Do({"wait-window", "--window", kAbout});
    const std::string strAbout = Do({"controls", "--window", kAbout});
    EXPECT_TRUE(Contains(strAbout, "Zarnell, версия 1.0")) << strAbout;
    Shot(kAbout, "about-box");
    Do({"click", "--window", kAbout, "--id", "1"});
    Do({"wait-gone", "--window", kAbout});

    // The close box asks; No closes without saving.
    Do({"close", "--window", MainCaption()});
    const std::string strButtons = Do({"box-buttons", "--caption", "Zarnell"});
    EXPECT_EQ(3u, SplitLines(strButtons).size()) << strButtons;
    EXPECT_EQ(kSaveQuestion, Answer(kNo));
    EXPECT_EQ(0, WaitExit());
    EXPECT_EQ("[header]\r\nver=1.0.0.1\r\n\r\n", ReadBytes(Path("Zarnell.ini")));
}

TEST_F(ZarnellGui, AddATaskThroughTheEditor)
{
    WriteCp1251("gui_add.ini", ProjectText(WinDir() + "\\_Modules", ""));
    Start({"gui_add.ini"}, "gui_add.ini");
    Do({"wait-window", "--window", MainCaption(), "--timeout-ms", "30000"});
    EXPECT_TRUE(Rows().empty());

    Do({"click", "--window", MainCaption(), "--id", "1024"});
    Do({"wait-window", "--window", kEditor});
    EXPECT_EQ(kRequired, Text(kEditor, 1022));
    EXPECT_EQ(std::string(28, '0'), Text(kEditor, 1031));
    EXPECT_EQ("0", Do({"get-check", "--window", kEditor, "--id", "1015"}));

    const std::string strCode = "Сообщить(\"Вставка кода\");\r\nВозврат;";
    Do({"set-text", "--window", kEditor, "--id", "1022", "--text", "ОбщийМодуль.Тест.Модуль.txt"});
    Do({"set-text", "--window", kEditor, "--id", "1024", "--text", "Процедура А\r\nКонецПроцедуры"});
    Do({"set-text", "--window", kEditor, "--id", "1026", "--text", strCode});
    // The fingerprint follows the code when the focus leaves the code box.
    Do({"focus", "--window", kEditor, "--id", "1026"});
    Do({"focus", "--window", kEditor, "--id", "1025"});
    EXPECT_EQ(Fingerprint(strCode),
              Do({"wait-text", "--window", kEditor, "--id", "1031", "--text", Fingerprint(strCode)}));
    Do({"click", "--window", kEditor, "--id", "1015"});
    Shot(kEditor, "editor");
    Do({"click", "--window", kEditor, "--id", "1"});
    Do({"wait-gone", "--window", kEditor});

    // The row shows the stored form, each cell cut to 20 characters; the file holds it all.
    EXPECT_EQ(Rows(), (std::vector<std::string>{
                          "1 0\tОбщийМодуль.Тест.Мод\tПроцедура А®КонецПро\tСообщить(\"Вставка ко\t\t\t"}));
    const std::string strFile = ReadCp1251("gui_add.ini");
    EXPECT_TRUE(Contains(strFile, "[file]\r\n1=ОбщийМодуль.Тест.Модуль.txt\r\n")) << strFile;
    EXPECT_TRUE(Contains(strFile, "[str1]\r\n1=Процедура А®КонецПроцедуры\r\n")) << strFile;
    EXPECT_TRUE(Contains(strFile, "[insert]\r\n1=Сообщить(\"Вставка кода\");®Возврат;\r\n")) << strFile;
    EXPECT_TRUE(Contains(strFile, "[check]\r\n1=1\r\n")) << strFile;

    Do({"click", "--window", MainCaption(), "--id", "1"});
    EXPECT_EQ(0, WaitExit());
}

TEST_F(ZarnellGui, EditCopyAndDeleteTasks)
{
    const std::string strTasks =
        "[file]\r\n1=Один.txt\r\n2=Два.txt\r\n5=Пять.txt\r\n\r\n[str1]\r\n1=А\r\n2=Б\r\n5=В\r\n\r\n"
        "[str2]\r\n1=\r\n2=\r\n5=\r\n\r\n[insert]\r\n1=Код1\r\n2=Код2®Код2б\r\n5=Код5\r\n\r\n"
        "[check]\r\n1=1\r\n2=0\r\n5=1\r\n";
    WriteCp1251("gui_edit.ini", ProjectText(WinDir() + "\\_Modules", strTasks));
    Start({"gui_edit.ini"}, "gui_edit.ini");
    Do({"wait-window", "--window", MainCaption(), "--timeout-ms", "30000"});
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1 0\tОдин.txt\tА\tКод1\t\t\t", "0 0\tДва.txt\tБ\tКод2®Код2б\t\t\t",
                                                "1 0\tПять.txt\tВ\tКод5\t\t\t"}));

    // Edit the second task: its lines are offered as lines, and it keeps its place.
    Do({"select-row", "--window", MainCaption(), "--id", "1021", "--row", "1"});
    Shot(MainCaption(), "main-window-selected-row");
    Do({"click", "--window", MainCaption(), "--id", "1030"});
    Do({"wait-window", "--window", kEditor});
    EXPECT_EQ("Два.txt", Text(kEditor, 1022));
    EXPECT_EQ("Код2\r\nКод2б", Text(kEditor, 1026));
    Do({"set-text", "--window", kEditor, "--id", "1026", "--text", "Б = 2;"});
    Do({"click", "--window", kEditor, "--id", "1"});
    Do({"wait-gone", "--window", kEditor});
    EXPECT_EQ("0 0\tДва.txt\tБ\tБ = 2;\t\t\t", Rows().at(1));

    // Copy it: the first Copy of the run offers 6 (one above 5), and the copy is the last row.
    Do({"select-row", "--window", MainCaption(), "--id", "1021", "--row", "1"});
    Do({"click", "--window", MainCaption(), "--id", "1025"});
    Do({"wait-window", "--window", kEditor});
    EXPECT_EQ("Б = 2;", Text(kEditor, 1026));
    Do({"click", "--window", kEditor, "--id", "1"});
    Do({"wait-gone", "--window", kEditor});
    EXPECT_EQ(4u, Rows().size());
    EXPECT_TRUE(Contains(ReadCp1251("gui_edit.ini"), "6=Два.txt\r\n"));

    // A Copy left with Cancel uses up its number (7); Cancel in the editor's question keeps it open.
    Do({"select-row", "--window", MainCaption(), "--id", "1021", "--row", "0"});
    Do({"click", "--window", MainCaption(), "--id", "1025"});
    Do({"wait-window", "--window", kEditor});
    Do({"close", "--window", kEditor});
    EXPECT_EQ(kSaveQuestion, Answer(kCancel));
    Do({"wait-window", "--window", kEditor});
    Do({"close", "--window", kEditor});
    EXPECT_EQ(kSaveQuestion, Answer(kNo));
    Do({"wait-gone", "--window", kEditor});
    Do({"select-row", "--window", MainCaption(), "--id", "1021", "--row", "0"});
    Do({"click", "--window", MainCaption(), "--id", "1025"});
    Do({"wait-window", "--window", kEditor});
    Do({"click", "--window", kEditor, "--id", "1"});
    Do({"wait-gone", "--window", kEditor});
    EXPECT_TRUE(Contains(ReadCp1251("gui_edit.ini"), "8=Один.txt\r\n")) << ReadCp1251("gui_edit.ini");
    EXPECT_FALSE(Contains(ReadCp1251("gui_edit.ini"), "7="));

    // Del of task 2: the others keep their numbers; the file keeps task 2 until the next save.
    Do({"select-row", "--window", MainCaption(), "--id", "1021", "--row", "1"});
    Do({"click", "--window", MainCaption(), "--id", "1026"});
    const std::vector<std::string> aRows = Rows();
    ASSERT_EQ(4u, aRows.size());
    EXPECT_EQ("Один.txt", SplitTabs(aRows[0])[1]);
    EXPECT_EQ("Пять.txt", SplitTabs(aRows[1])[1]);
    EXPECT_TRUE(Contains(ReadCp1251("gui_edit.ini"), "2=Два.txt\r\n"));

    // A double-click below the rows opens the editor for a new task; the project is saved first.
    Do({"dblclick-row", "--window", MainCaption(), "--id", "1021", "--row", "-1"});
    Do({"wait-window", "--window", kEditor});
    EXPECT_EQ(kRequired, Text(kEditor, 1022));
    Do({"close", "--window", kEditor});
    EXPECT_EQ(kSaveQuestion, Answer(kNo));
    Do({"wait-gone", "--window", kEditor});
    EXPECT_FALSE(Contains(ReadCp1251("gui_edit.ini"), "2=Два.txt\r\n"));
    EXPECT_EQ(4u, Rows().size());

    Do({"click", "--window", MainCaption(), "--id", "1"});
    EXPECT_EQ(0, WaitExit());
}

TEST_F(ZarnellGui, JobTwoFromItsButtonOnAPreparedDumpFolder)
{
    std::filesystem::create_directories(Path("_Modules"));
    const std::string strModule = "\xEF\xBB\xBFПроцедура А()\r\nКонецПроцедуры\r\n";
    WriteBytes(Path("_Modules/ОбщийМодуль.Тест.Модуль.txt"), strModule);
    WriteCp1251("gui_job2.ini",
                ProjectText(WinDir() + "\\_Modules",
                            "[file]\r\n1=ОбщийМодуль.Тест.Модуль.txt\r\n\r\n[str1]\r\n1=Процедура А()\r\n\r\n"
                            "[str2]\r\n1=КонецПроцедуры\r\n\r\n[insert]\r\n1=Сообщить(1);\r\n\r\n[check]\r\n1=1\r\n"));
    Start({"gui_job2.ini"}, "gui_job2.ini");
    Do({"wait-window", "--window", MainCaption(), "--timeout-ms", "30000"});

    Do({"click", "--window", MainCaption(), "--id", "1023"});
    const std::string strButtons = Do({"box-buttons", "--caption", "Zarnell", "--timeout-ms", "30000"});
    EXPECT_EQ("6\t&Да\n7\t&Нет", strButtons);
    EXPECT_EQ("Задание выполнено успешно. Посмотреть лог?", Answer(kYes));
    const std::string strLog = Answer(1);
    EXPECT_TRUE(Contains(strLog, "ОбщийМодуль.Тест.Модуль.txt")) << strLog;
    EXPECT_TRUE(Contains(strLog, "статус: успех")) << strLog;

    EXPECT_EQ("успех", SplitTabs(Rows().at(0)).at(5));
    EXPECT_EQ("PostMessage IDC_BUT_INSERT", Text(MainCaption(), 1009));
    EXPECT_EQ(0u, Text(MainCaption(), 1012).rfind("hours: ", 0));
    Do({"select-row", "--window", MainCaption(), "--id", "1021", "--row", "0"});
    Shot(MainCaption(), "main-window-after-job-2");

    const std::string strPatched = ReadBytes(Path("_Modules/ОбщийМодуль.Тест.Модуль.txt"));
    EXPECT_TRUE(Contains(strPatched, "Процедура А()\r\n//" + Fingerprint("Сообщить(1);") + "  ")) << strPatched;
    EXPECT_TRUE(Contains(strPatched, "\r\nСообщить(1);\r\nКонецПроцедуры\r\n")) << strPatched;
    EXPECT_EQ(strModule, ReadBytes(Path("_Modules/ОбщийМодуль.Тест.Модуль.txt0")));
    EXPECT_EQ(strPatched, ReadBytes(Path("_Modules/ОБЩИЙМОДУЛЬ.ТЕСТ.МОДУЛЬ.LOAD")));

    Do({"close", "--window", MainCaption()});
    EXPECT_EQ(kSaveQuestion, Answer(kYes));
    EXPECT_EQ(0, WaitExit());
}

TEST_F(ZarnellGui, CancelThenCancelKeepsTheWindowAndYesSaves)
{
    // A stored switch of 5 is no state of a check box: shown as off, and saved so.
    std::string strProject = ProjectText(WinDir() + "\\_Modules", "");
    strProject.replace(strProject.find("b_check=0"), 9, "b_check=5");
    WriteCp1251("gui_cancel.ini", strProject);
    Start({"gui_cancel.ini"}, "gui_cancel.ini");
    Do({"wait-window", "--window", MainCaption(), "--timeout-ms", "30000"});
    EXPECT_EQ("0", Do({"get-check", "--window", MainCaption(), "--id", "1015"}));
    EXPECT_EQ("1", Do({"get-check", "--window", MainCaption(), "--id", "1022"}));
    Do({"set-text", "--window", MainCaption(), "--id", "1006", "--text", "Петров"});
    Do({"set-text", "--window", MainCaption(), "--id", "1007", "--text", "тайна"});

    Do({"key", "--window", MainCaption(), "--vk", "27"});  // Esc
    EXPECT_EQ("6\t&Да\n7\t&Нет\n2\tОтмена", Do({"box-buttons", "--caption", "Zarnell"}));
    EXPECT_EQ(kSaveQuestion, Answer(kCancel));
    Do({"no-box", "--caption", "Zarnell"});
    Do({"wait-window", "--window", MainCaption()});
    EXPECT_EQ("Петров", Text(MainCaption(), 1006));
    EXPECT_TRUE(Contains(ReadCp1251("gui_cancel.ini"), "c_name=Админ\r\n")) << "nothing saved yet";

    Do({"close", "--window", MainCaption()});
    EXPECT_EQ(kSaveQuestion, Answer(kYes));
    EXPECT_EQ(0, WaitExit());
    const std::string strFile = ReadCp1251("gui_cancel.ini");
    EXPECT_TRUE(Contains(strFile, "c_name=Петров\r\nc_pasw=тайна\r\n")) << strFile;
    EXPECT_TRUE(Contains(strFile, "b_insert=1\r\nb_load=0\r\nb_check=0\r\n")) << strFile;
}

TEST_F(ZarnellGui, RunAllAgainstTheStandInDesigner)
{
    // An infobase of the stand-in with one module, made by its native build.
    std::filesystem::create_directories(Path("modules"));
    WriteBytes(Path("modules/ОбщийМодуль.Тест.Модуль.txt"), "Процедура Тест() Экспорт\r\nКонецПроцедуры\r\n");
    CChildProcess create({ZARNELL_DESIGNER_SIM, "/sim-create-infobase", Path("base"), Path("modules"), "/user",
                          "Админ", "/password", "пароль"},
                         Dir(), false);
    ASSERT_EQ(0, create.WaitExit(30000));

    WriteCp1251("gui_all.ini",
                "[header]\r\nver=1.0.0.1\r\n\r\n[values]\r\nc_path_exe=" + DesignerExe() +
                    "\r\nc_path_1cd=" + WinDir() + "\\base\\1Cv8.1CD\r\nc_path_mod=" + WinDir() +
                    "\\_Modules\r\nc_path_cfg=\r\nc_name=Админ\r\nc_pasw=пароль\r\nb_dump=1\r\nb_insert=1\r\n"
                    "b_load=1\r\nb_check=1\r\nb_update=1\r\nb_loadcf=0\r\n\r\n"
                    "[file]\r\n1=ОбщийМодуль.Тест.Модуль.txt\r\n\r\n[str1]\r\n1=Процедура Тест() Экспорт\r\n\r\n"
                    "[str2]\r\n1=КонецПроцедуры\r\n\r\n[insert]\r\n1=\tСообщить(\"Вставка\");\r\n\r\n[check]\r\n1=1\r\n");
    Start({"gui_all.ini"}, "gui_all.ini");
    Do({"wait-window", "--window", MainCaption(), "--timeout-ms", "30000"});

    Do({"click", "--window", MainCaption(), "--id", "1034"});
    EXPECT_EQ("Задание выполнено успешно. Лог файл \"Zarnell.txt\"",
              Do({"wait-text", "--window", MainCaption(), "--id", "1009", "--text",
                  "Задание выполнено успешно. Лог файл \"Zarnell.txt\"", "--timeout-ms", "120000"}));
    Do({"no-box", "--caption", "Zarnell"});
    EXPECT_EQ("успех", SplitTabs(Rows().at(0)).at(5));
    Shot(MainCaption(), "main-window-after-run-all");
    const std::string strLog = ReadCp1251("Zarnell.txt");
    EXPECT_FALSE(strLog.empty());

    CChildProcess show({ZARNELL_DESIGNER_SIM, "/sim-show", Path("base"), "/db", "ОбщийМодуль.Тест.Модуль"}, Dir(), true);
    std::string strText;
    std::string strLine;
    while (show.ReadLine(strLine, 30000))
        strText += strLine;
    EXPECT_EQ(0, show.WaitExit(30000));
    // The stand-in prints module texts in the console's encoding, UTF-8 here.
    EXPECT_TRUE(Contains(strText, "\n\tСообщить(\"Вставка\");\n")) << strText << "\n" << strLog;

    Do({"click", "--window", MainCaption(), "--id", "1"});
    EXPECT_EQ(0, WaitExit());
}

TEST_F(ZarnellGui, BrowseButtonsShowTheSystemDialogsAndCancelChangesNothing)
{
    WriteCp1251("gui_browse.ini", ProjectText(WinDir() + "\\_Modules", ""));
    Start({"gui_browse.ini"}, "gui_browse.ini");
    Do({"wait-window", "--window", MainCaption(), "--timeout-ms", "30000"});
    Do({"set-text", "--window", MainCaption(), "--id", "1006", "--text", "Набрано"});

    // The open-file dialog (Wine's Russian caption); cancelled, the path stays, the project is saved.
    Do({"click", "--window", MainCaption(), "--id", "1001"});
    Do({"wait-window", "--window", "Открыть"});
    Shot("Открыть", "open-file-dialog");
    Do({"close", "--window", "Открыть"});
    Do({"wait-gone", "--window", "Открыть"});
    EXPECT_EQ("C:\\1c\\bin\\1cv8.exe", Text(MainCaption(), 1000));
    EXPECT_TRUE(Contains(ReadCp1251("gui_browse.ini"), "c_name=Набрано\r\n")) << ReadCp1251("gui_browse.ini");

    // The folder browser, rooted at the computer, with our title; cancelled, nothing changes.
    Do({"set-text", "--window", MainCaption(), "--id", "1006", "--text", "Ещё раз"});
    Do({"click", "--window", MainCaption(), "--id", "1005"});
    Do({"wait-window", "--window", "Обзор"});
    const std::string strControls = Do({"controls", "--window", "Обзор"});
    EXPECT_TRUE(Contains(strControls, "\tChoose a folder")) << strControls;
    EXPECT_TRUE(Contains(strControls, "\tSysTreeView32\t")) << strControls;
    Shot("Обзор", "folder-browser");
    Do({"close", "--window", "Обзор"});
    Do({"wait-gone", "--window", "Обзор"});
    EXPECT_EQ(WinDir() + "\\_Modules", Text(MainCaption(), 1004));
    EXPECT_EQ("Ещё раз", Text(MainCaption(), 1006));

    Do({"close", "--window", MainCaption()});
    EXPECT_EQ(kSaveQuestion, Answer(kNo));
    EXPECT_EQ(0, WaitExit());
    EXPECT_TRUE(Contains(ReadCp1251("gui_browse.ini"), "c_name=Набрано\r\n"));
}

}  // namespace
}  // namespace gui
