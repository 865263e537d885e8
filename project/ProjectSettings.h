// The settings of a project: the entries of the "values" section, held as members named like their
// keys. The project file fills them (LoadProject) and takes them back (SaveProject).
#pragma once

#include <string>

struct ProjectSettings {
    std::string c_path_exe;  // the Designer's program
    std::string c_path_1cd;  // the infobase file
    std::string c_path_mod;  // the dump folder
    std::string c_path_cfg;  // the .cf file of job 0
    std::string c_name;      // the infobase user
    std::string c_pasw;      // and the password
    int b_loadcf = 0;        // the switches of jobs 0 to 5
    int b_dump = 0;
    int b_insert = 0;
    int b_load = 0;
    int b_check = 0;
    int b_update = 0;
    // Whole seconds a Designer run may last before it is ended; 0 (the default) for no limit. Set in
    // the project file only; the dialog has no box for it.
    int n_timeout = 0;
    // The JUnit report every pipeline run also writes, relative to the start folder; empty (the
    // default) for none. Set in the project file only, like n_timeout.
    std::string c_report;
    // The permission code of an infobase whose sessions are locked (/UC), masked like the password;
    // empty for none. And whether the update ends the users' sessions (-SessionTerminate force): 0 or
    // 1, -1 for a value in the file that is neither (refused by the jobs, kept as written). Both set
    // in the project file only.
    std::string c_uc;
    int b_terminate = 0;
};
