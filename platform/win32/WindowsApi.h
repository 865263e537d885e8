// <windows.h> for the platform layer. Windows defines CopyFile, DeleteFile, MoveFile,
// CreateDirectory, GetCurrentDirectory and SetCurrentDirectory as macros that pick the A or W
// function; they would rename the functions of Platform.h, so they go. Call the W functions by
// their full names.
#pragma once

#include <windows.h>

#undef CopyFile
#undef DeleteFile
#undef MoveFile
#undef CreateDirectory
#undef GetCurrentDirectory
#undef SetCurrentDirectory
