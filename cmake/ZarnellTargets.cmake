# Outside a debug build, the files of the tree are named from its top in what the compiler writes
# (debug information, __FILE__), so no path of the checkout reaches a program: the linker's build ID
# is a hash of the whole file, and one commit built from two paths would give two programs. The
# build folder is mapped too where it lies outside the tree; inside it, the first map covers it.
set(ZARNELL_PREFIX_MAPS -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
file(RELATIVE_PATH zarnell_binary_from_source ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR})
if(zarnell_binary_from_source MATCHES "^\\.\\.(/|$)")
    list(APPEND ZARNELL_PREFIX_MAPS -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
endif()

# Compile options shared by every target of ours (not by GoogleTest).
#
# Sources are UTF-8; string literals become code page 1251 bytes, the program's own encoding.
function(zarnell_target_options target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /source-charset:utf-8 /execution-charset:windows-1251)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow
            -finput-charset=UTF-8 -fexec-charset=CP1251)
        target_compile_options(${target} PRIVATE
            "$<$<NOT:$<CONFIG:Debug>>:${ZARNELL_PREFIX_MAPS}>")
    endif()
    if(WIN32)
        target_compile_definitions(${target} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
            _WIN32_WINNT=0x0601)
    endif()
    if(ZARNELL_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
            -fno-sanitize-recover=undefined)
        target_link_options(${target} PUBLIC -fsanitize=address,undefined)
    endif()
endfunction()

# Code above the layers (the tests, the stand-in Designer, benchmarks, fuzz targets) names any header
# of the tree by its path from the top.
function(zarnell_top_level target)
    zarnell_target_options(${target})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# One layer of the program: the library of one folder. Its headers are seen, as "<folder>/Name.h",
# only by the targets that link it, so a file that includes a header of a layer its library does not
# link (a layer above its own) does not compile. The folder is made visible through a link in the
# build tree that holds nothing else.
#   zarnell_add_layer(<target> <folder> SOURCES ... [PUBLIC libs...] [PRIVATE libs...])
function(zarnell_add_layer target folder)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
    add_library(${target} STATIC ${ARG_SOURCES})
    zarnell_target_options(${target})
    set(root ${CMAKE_BINARY_DIR}/layers/${target})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT EXISTS ${root}/${folder})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
    target_include_directories(${target} PUBLIC ${root})
    if(ARG_PUBLIC)
        target_link_libraries(${target} PUBLIC ${ARG_PUBLIC})
    endif()
    if(ARG_PRIVATE)
        target_link_libraries(${target} PRIVATE ${ARG_PRIVATE})
    endif()
endfunction()

# A GoogleTest executable: the tests of one layer, linked with that layer's library (LIBS) and the
# shared test helpers. Natively every test becomes a CTest test; under the cross build each
# executable is one CTest test run through the Wine emulator (a Wine start per test would be slow).
# Optional PROPERTIES ... are set on every test (natively) or on the one test (cross build).
#   zarnell_add_gtest(<target> sources... LIBS libs... [PROPERTIES ...])
function(zarnell_add_gtest target)
    cmake_parse_arguments(ARG "" "" "LIBS;PROPERTIES" ${ARGN})
    add_executable(${target} ${ARG_UNPARSED_ARGUMENTS})
    zarnell_top_level(${target})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} zarnell_test_support GTest::gtest GTest::gtest_main)
    if(CMAKE_CROSSCOMPILING)
        add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
        if(ARG_PROPERTIES)
            set_tests_properties(${target} PROPERTIES ${ARG_PROPERTIES})
        endif()
    else()
        include(GoogleTest)
        if(ARG_PROPERTIES)
            gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ${ARG_PROPERTIES})
        else()
            gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
        endif()
    endif()
endfunction()
