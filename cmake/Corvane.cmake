# Shared build rules for the project's own targets.

# Warnings fail the build; sanitizers where the preset asks for them.
function(corvane_target_options target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
    if(CORVANE_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                 -fno-sanitize-recover=undefined)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
    if(CORVANE_FUZZ)
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
    endif()
    if(WIN32)
        # Unicode Win32 entry points everywhere; nothing of <windows.h> we do not need.
        target_compile_definitions(${target} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                                                     _WIN32_WINNT=0x0A00)
    endif()
endfunction()

# A static library of the project: corvane_library(name SOURCES ... DEPENDS ...)
function(corvane_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
    corvane_target_options(${name})
endfunction()

# Executables on Windows carry their runtime inside: no libgcc, libstdc++ or
# winpthread DLL beside them.
function(corvane_static_runtime target)
    if(WIN32)
        target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
    endif()
endfunction()

# GoogleTest: Debian's package natively; built from Debian's sources for mingw.
macro(corvane_find_gtest)
    if(NOT TARGET GTest::gtest_main)
        if(WIN32)
            set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
            set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
            set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
            # Debian's sources define the GTest:: aliases themselves.
            add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
        else()
            find_package(GTest REQUIRED)
        endif()
    endif()
endmacro()

# A test binary. Natively every case is its own ctest test; under Wine the whole
# binary is one test, since each Wine process start costs a second or more.
# WHOLE: natively the binary also runs whole as one more test, for code that
# keeps process-wide state, so that running it directly keeps ctest's verdict.
function(corvane_test name)
    cmake_parse_arguments(ARG "WHOLE" "" "SOURCES;DEPENDS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest_main GTest::gmock)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    corvane_target_options(${name})
    corvane_static_runtime(${name})
    if(WIN32)
        add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
        set_tests_properties(${name} PROPERTIES LABELS "wine;${ARG_LABELS}")
    else()
        include(GoogleTest)
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "native;${ARG_LABELS}")
        if(ARG_WHOLE)
            add_test(NAME ${name}.whole COMMAND ${name} --gtest_brief=1)
            set_tests_properties(${name}.whole PROPERTIES LABELS "native;${ARG_LABELS}")
        endif()
    endif()
endfunction()

# A libFuzzer target with a short, bounded run registered as a test:
# corvane_fuzz(name SOURCES ... DEPENDS ... [SECONDS n])
function(corvane_fuzz name)
    cmake_parse_arguments(ARG "" "SECONDS" "SOURCES;DEPENDS" ${ARGN})
    if(NOT ARG_SECONDS)
        set(ARG_SECONDS 20)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    corvane_target_options(${name})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
    file(MAKE_DIRECTORY ${corpus})
    set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/seeds/${name})
    if(NOT EXISTS ${seeds})
        set(seeds "")
    endif()
    add_test(NAME ${name}
             COMMAND ${name} -max_total_time=${ARG_SECONDS} -timeout=10 -rss_limit_mb=2048
                     -print_final_stats=1 ${corpus} ${seeds})
    set_tests_properties(${name} PROPERTIES LABELS fuzz ENVIRONMENT
                         "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
endfunction()

# Adds every child folder that has a CMakeLists.txt, in name order, so that a
# new module or test folder needs no edit of its parent. A folder that only
# applies to one world returns early from its own CMakeLists.txt.
function(corvane_add_children)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child IN LISTS children)
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()
