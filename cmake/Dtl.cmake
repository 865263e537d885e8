# Debian's header-only dtl (libdtl-dev), the diff of a preview run, for both builds.
#
# The headers live in the host's /usr/include. The cross build must not see that folder as a whole
# (the host's C library headers would shadow MinGW's), so both builds reach dtl through a folder of
# the build tree that holds one link, "dtl", to the headers' folder and nothing else.
find_path(ZARNELL_DTL_DIR dtl/dtl.hpp PATHS /usr/include /usr/local/include NO_CMAKE_FIND_ROOT_PATH
    NO_DEFAULT_PATH)
if(NOT ZARNELL_DTL_DIR)
    message(FATAL_ERROR "dtl/dtl.hpp not found: install libdtl-dev (scripts/install-deps.sh)")
endif()
set(zarnell_dtl_root ${CMAKE_BINARY_DIR}/external/dtl-include)
file(MAKE_DIRECTORY ${zarnell_dtl_root})
if(NOT EXISTS ${zarnell_dtl_root}/dtl)
    file(CREATE_LINK ${ZARNELL_DTL_DIR}/dtl ${zarnell_dtl_root}/dtl SYMBOLIC)
endif()
add_library(zarnell_dtl INTERFACE)
# SYSTEM: the library's own warnings are not ours to fix.
target_include_directories(zarnell_dtl SYSTEM INTERFACE ${zarnell_dtl_root})
