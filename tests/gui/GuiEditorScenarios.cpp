// The task editor's own buttons on real windows: the file dialog, the module opened with the shell,
// the search and replace tried on the module and undone, and the editor opened by a double click.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/gui/GuiFixture.h"

namespace gui {
namespace {

const std::string kOpen = "Открыть";

class EditorGui : public ZarnellGui {
protected:
    // The bytes of a file once they are strWanted (polled: the buttons' clicks are posted).
    std::string WaitBytes(const std::string& strPath, const std::string& strWanted)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::string strBytes = ReadBytes(strPath);
        while (strBytes != strWanted && std::chrono::steady_clock::now() < end)
            strBytes = ReadBytes(strPath);
        return strBytes;
    }
    // Chooses a file in the editor's open-file dialog by typing its full name, and waits until the
    // dialog has gone.
    void ChooseInFileDialog(const std::string& strWinPath)
    {
        Do({"click", "--window", kEditor, "--id", "1023"});
        Do({"wait-window", "--window", kOpen});
        Do({"set-text", "--window", kOpen, "--id", "1148", "--text", strWinPath});
        Do({"click", "--window", kOpen, "--id", "1"});
        Do({"wait-gone", "--window", kOpen});
    }
};

TEST_F(EditorGui, FileViewSearchAndReplaceAndRollbackFromTheEditor)
{
    std::filesystem::create_directories(Path("_Modules"));
    std::filesystem::create_directories(Path("elsewhere"));
    const std::string strModule = "\xEF\xBB\xBFПроцедура А()\r\nКонецПроцедуры\r\n";
    WriteBytes(Path("_Modules/Модуль.TXT"), strModule);
    WriteBytes(Path("elsewhere/Модуль.TXT"), "\xEF\xBB\xBFТекст из другой папки\r\n");
    WriteBytes(Path("elsewhere/Модуль.bsl"), "\xEF\xBB\xBFПроцедура Б()\r\n");
    WriteCp1251("gui_editor.ini",
                ProjectText(WinDir() + "\\_Modules",
                            "[file]\r\n1=Старый.txt\r\n\r\n[str1]\r\n1=Процедура А()\r\n\r\n[str2]\r\n1=КонецПроцедуры\r\n\r\n"
                            "[insert]\r\n1=Сообщить(1);\r\n\r\n[check]\r\n1=1\r\n"));
    OpenTextFilesWithNotepad(Dir());
    Start({"gui_editor.ini"}, "gui_editor.ini");
    Do({"wait-window", "--window", MainCaption(), "--timeout-ms", "30000"});

    // A double click on the row opens its task.
    Do({"dblclick-row", "--window", MainCaption(), "--id", "1021", "--row", "0"});
    Do({"wait-window", "--window", kEditor});
    EXPECT_EQ("Старый.txt", Text(kEditor, 1022));
    EXPECT_EQ("Сообщить(1);", Text(kEditor, 1026));

    // "Файл...": the dialog starts in the dump folder; a .bsl is not taken, a .TXT from another
    // folder is, as its bare name.
    Do({"click", "--window", kEditor, "--id", "1023"});
    Do({"wait-window", "--window", kOpen});
    EXPECT_EQ("_Modules", Text(kOpen, 1137)) << "the folder the dialog looks in";
    Shot(kOpen, "editor-open-file-dialog");
    Do({"close", "--window", kOpen});
    Do({"wait-gone", "--window", kOpen});
    ChooseInFileDialog(WinDir() + "\\elsewhere\\Модуль.bsl");
    EXPECT_EQ("Старый.txt", Text(kEditor, 1022));
    ChooseInFileDialog(WinDir() + "\\elsewhere\\Модуль.TXT");
    EXPECT_EQ("Модуль.TXT", Text(kEditor, 1022));

    // "View" opens the module of that name in the dump folder, not the one chosen elsewhere.
    const std::string strNotepad = "Модуль.TXT - *";
    Do({"click", "--window", kEditor, "--id", "1029"});
    DoAnyProcess({"wait-window", "--window", strNotepad, "--any-class", "--timeout-ms", "30000"});
    const std::string strShown = DoAnyProcess({"controls", "--window", strNotepad, "--any-class"});
    EXPECT_TRUE(Contains(strShown, "\tПроцедура А()")) << strShown;
    EXPECT_FALSE(Contains(strShown, "другой папки")) << strShown;
    DoAnyProcess({"close", "--window", strNotepad, "--any-class"});
    DoAnyProcess({"wait-gone", "--window", strNotepad});

    // "Выполнить поиск и замену": the module is patched at once; the boxes show the result.
    Do({"click", "--window", kEditor, "--id", "1028"});
    EXPECT_EQ("успех", Do({"wait-text", "--window", kEditor, "--id", "1032", "--text", "успех"}));
    Do({"no-box", "--caption", "Zarnell"});
    EXPECT_EQ(Fingerprint("Сообщить(1);"), Text(kEditor, 1031));
    EXPECT_EQ(0u, Text(kEditor, 1033).rfind("hours: ", 0)) << Text(kEditor, 1033);
    Shot(kEditor, "editor-after-search-and-replace");
    const std::string strPatched = ReadBytes(Path("_Modules/Модуль.TXT"));
    EXPECT_TRUE(Contains(strPatched, "Процедура А()\r\n//" + Fingerprint("Сообщить(1);") + "  ")) << strPatched;
    EXPECT_TRUE(Contains(strPatched, "\r\nСообщить(1);\r\nКонецПроцедуры\r\n")) << strPatched;
    EXPECT_EQ(strModule, ReadBytes(Path("_Modules/Модуль.TXT0")));
    EXPECT_EQ(strPatched, ReadBytes(Path("_Modules/МОДУЛЬ.LOAD")));

    // Once more: the block is found by its fingerprint and nothing changes.
    Do({"click", "--window", kEditor, "--id", "1028"});
    EXPECT_EQ("Замена не требуется, найден хэш " + Fingerprint("Сообщить(1);"), Answer(1));
    EXPECT_EQ(strPatched, ReadBytes(Path("_Modules/Модуль.TXT")));

    // "Откатить изменения" puts the backup copy back.
    Do({"click", "--window", kEditor, "--id", "1030"});
    EXPECT_EQ(strModule, WaitBytes(Path("_Modules/Модуль.TXT"), strModule));
    EXPECT_FALSE(Exists(Path("_Modules/Модуль.TXT0")));
    EXPECT_EQ("", Do({"wait-text", "--window", kEditor, "--id", "1032", "--text", ""}));
    Do({"no-box", "--caption", "Zarnell"});
    Shot(kEditor, "editor-after-rollback");

    // OK stores the chosen name; the rest of the task is as it was.
    Do({"click", "--window", kEditor, "--id", "1"});
    Do({"wait-gone", "--window", kEditor});
    EXPECT_TRUE(Contains(ReadCp1251("gui_editor.ini"), "[file]\r\n1=Модуль.TXT\r\n")) << ReadCp1251("gui_editor.ini");
    Do({"click", "--window", MainCaption(), "--id", "1"});
    EXPECT_EQ(0, WaitExit());
}

}  // namespace
}  // namespace gui
