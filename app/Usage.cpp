/*
 * Recognises the two information requests on a command line and builds the text that answers each.
 * The parser only classifies its arguments; printing and exiting are left to the caller. Both
 * texts take the version from ProgramVersion, so they cannot disagree on it.
 */
#include "app/Usage.h"

InfoRequest ParseInfoRequest(const std::vector<std::string>& arguments)
{
    InfoRequest request = InfoRequest::None;
    // Starts at 1 to skip the program name; an empty list gives None.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--help")
            return InfoRequest::Help;
        // Remembered rather than returned, so that a later --help is still seen: "--version
        // --help" gives Help.
        if (arguments[i] == "--version")
            request = InfoRequest::Version;
    }
    return request;
}

std::string ProgramVersion()
{
    return ZARNELL_VERSION;
}

std::string VersionText()
{
    return "zarnell " + ProgramVersion() + "\n";
}

std::string UsageText()
{
    // Only the version is filled in. Exit codes, job numbers and the log name are fixed text here,
    // so a change to them elsewhere must be repeated.
    return "Zarnell " + ProgramVersion() +
           ": вставка кода в модули конфигурации 1cv8 через Конфигуратор.\n"
           "\n"
           "Использование:\n"
           "  zarnell /p проект.ini     выполнить задания проекта без окна\n"
           "  zarnell -p проект.ini     то же; \"проект.ini /p\" тоже можно\n"
           "  zarnell --help            эта справка\n"
           "  zarnell --version         версия программы\n"
           "\n"
           "Проект: имя файла настроек, оканчивается на \".ini\" (в любом регистре), считается от\n"
           "текущей папки. Без \"/p\" и имени проекта программа без окна не запускается (код 1).\n"
           "Нет такого файла: создается новый с настройками по умолчанию.\n"
           "Задания 0-5 (загрузка .cf, выгрузка файлов, вставка кода, загрузка файлов, проверка модулей,\n"
           "обновление конфигурации базы данных) выполняются по флажкам в разделе [values] проекта.\n"
           "\n"
           "Код завершения:\n"
           "  0  все включенные задания выполнены, или изменения не требуются\n"
           "  1  задание, откат или сам запуск не удались (причина - в логе и в потоке ошибок)\n"
           "\n"
           "Лог: \"Zarnell.txt\" в текущей папке, кодировка 1251, строки CR LF; пишется заново при\n"
           "каждом запуске. Сообщения запуска, которые в Windows показывает окно, идут в поток ошибок.\n";
}
