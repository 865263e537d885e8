// The settings of a project: the entries of the "values" section, held as members named like their
// keys. The project file fills them (LoadProject) and takes them back (SaveProject).
#pragma once

#include <string>
#include <vector>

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
    // The name of the environment variable that holds the password, empty (the default) for none:
    // a password kept in the project file is read by everyone who may read the file. When it is
    // set, c_pasw holds the variable's value for the run and the file keeps its own c_pasw.
    std::string c_pasw_env;
    // The configuration extension of the infobase that every Designer job works on (-Extension),
    // empty (the default) for the configuration itself. Written back only where the file has it or
    // it is set, like c_report.
    std::string c_extension;
};

// A setting of "values" given for one run on the command line ("--set c_report=ci.xml"): it takes
// the place of the file's value, is read by the same rules, and is never written to the file.
struct SettingOverride {
    std::string strKey;    // the setting's key as the project file spells it
    std::string strValue;  // as given, read later by the setting's own rule
};
using SettingOverrides = std::vector<SettingOverride>;
