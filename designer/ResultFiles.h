// The result files the Designer writes for the operations (/Out), by their names in the start folder,
// which is the current directory whenever a Designer runs.
#pragma once

namespace designer {

inline constexpr char kLoadCfResult[] = "LoadCfgFrmCF.txt";
inline constexpr char kDumpResult[] = "DumpCfgFiles.txt";
inline constexpr char kLoadFilesResult[] = "LoadCfgFiles.txt";
inline constexpr char kCheckResult[] = "CheckModules.txt";
inline constexpr char kUpdateResult[] = "UpdateDBCnfg.txt";
inline constexpr char kRollbackResult[] = "RollbackCfg.txt";
// Whether the extension of c_extension can be applied, asked before its update.
inline constexpr char kCheckApplyResult[] = "CheckCanApplyCfgExt.txt";
inline constexpr char kDumpInfobaseResult[] = "DumpIB.txt";
inline constexpr char kRestoreInfobaseResult[] = "RestoreIB.txt";

// Every one of them, for what must keep clear of them all.
inline constexpr const char* kResultFiles[] = {kLoadCfResult,       kDumpResult,          kLoadFilesResult,
                                               kCheckResult,        kUpdateResult,        kRollbackResult,
                                               kCheckApplyResult,   kDumpInfobaseResult,  kRestoreInfobaseResult};

}  // namespace designer
