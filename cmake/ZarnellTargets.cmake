# Compile options shared by every target of ours (not by GoogleTest).
#
# Sources are UTF-8; string literals become code page 1251 bytes, the program's own encoding.
function(zarnell_target_options target)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /source-charset:utf-8 /execution-charset:windows-1251)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow
            -finput-charset=UTF-8 -fexec-charset=CP1251)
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

# A GoogleTest executable. Natively every test becomes a CTest test; under the cross build each
# executable is one CTest test run through the Wine emulator (a Wine start per test would be slow).
# Optional PROPERTIES ... are set on every test (natively) or on the one test (cross build).
function(zarnell_add_gtest target)
    cmake_parse_arguments(ARG "" "" "PROPERTIES" ${ARGN})
    add_executable(${target} ${ARG_UNPARSED_ARGUMENTS})
    zarnell_target_options(${target})
    target_link_libraries(${target} PRIVATE zarnell_test_support zarnell_core zarnell_headless
        zarnell_platform GTest::gtest GTest::gtest_main)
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
