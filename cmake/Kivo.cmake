# Shared build rules: one static library per package, sources globbed from src/,
# GoogleTest executables globbed from tests/.

function(kivo_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

if(KIVO_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# CTest's limit on one test process is chosen on a machine of four cores: kivo_test_timeout(<var>
# <seconds>) stretches it where the tests get fewer cores (nproc: a taskset or a CI runner's
# share), up to four times, or by KIVO_TEST_TIME_SCALE (1 to 10) in the environment when
# configuring. The waits inside a test stretch with the cores and the load as it runs
# (tests/support/test_cores.h): a wait that runs out reports its failure before CTest's limit.
set(KIVO_TEST_TIMEOUT_SCALE 1)
if("$ENV{KIVO_TEST_TIME_SCALE}" MATCHES "^([0-9]+)(\\.[0-9]*)?$")
    set(KIVO_TEST_TIMEOUT_SCALE ${CMAKE_MATCH_1})
    set(kivo_fraction "${CMAKE_MATCH_2}")
    if(kivo_fraction MATCHES "[1-9]")
        math(EXPR KIVO_TEST_TIMEOUT_SCALE "${KIVO_TEST_TIMEOUT_SCALE} + 1")
    endif()
    if(KIVO_TEST_TIMEOUT_SCALE LESS 1)
        set(KIVO_TEST_TIMEOUT_SCALE 1)
    elseif(KIVO_TEST_TIMEOUT_SCALE GREATER 10)
        set(KIVO_TEST_TIMEOUT_SCALE 10)
    endif()
else()
    execute_process(COMMAND nproc OUTPUT_VARIABLE kivo_cores OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE kivo_nproc_status ERROR_QUIET)
    if(NOT kivo_nproc_status EQUAL 0 OR NOT kivo_cores MATCHES "^[0-9]+$" OR kivo_cores LESS 1)
        cmake_host_system_information(RESULT kivo_cores QUERY NUMBER_OF_LOGICAL_CORES)
    endif()
    if(kivo_cores LESS 4)
        math(EXPR KIVO_TEST_TIMEOUT_SCALE "(4 + ${kivo_cores} - 1) / ${kivo_cores}")
    endif()
endif()
function(kivo_test_timeout var seconds)
    math(EXPR stretched "${seconds} * ${KIVO_TEST_TIMEOUT_SCALE}")
    set(${var} ${stretched} PARENT_SCOPE)
endfunction()

# kivo_add_library(<target> [DEPS ...])
function(kivo_add_library target)
    cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.h)
    list(FILTER srcs INCLUDE REGEX "\\.cpp$")
    if(NOT srcs)
        # A package whose sources have not landed yet.
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/src)
        target_link_libraries(${target} INTERFACE ${A_DEPS})
        return()
    endif()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.h)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${A_DEPS})
    kivo_warnings(${target})
    # A header added to an existing build must reach moc and the QML type registration, but
    # automoc only reruns for headers it saw before: when the globbed list changes, drop its
    # timestamp so that it runs again.
    string(REPLACE ";" "\n" source_list "${srcs}")
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
    set(old_list "")
    if(EXISTS ${list_file})
        file(READ ${list_file} old_list)
    endif()
    if(NOT old_list STREQUAL source_list)
        file(WRITE ${list_file} "${source_list}")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    endif()
endfunction()

# kivo_add_tests(<target> [GUI] [LABELS ...] [DEPS ...])
# Every tests/*.cpp of the package goes into one GoogleTest executable <target>_tests.
# GUI tests get a QGuiApplication (they run under xvfb-run), the others a QCoreApplication.
# Tests labelled "unit" are the ones the sanitizer pass runs.
function(kivo_add_tests target)
    cmake_parse_arguments(A "GUI" "" "LABELS;DEPS" ${ARGN})
    file(GLOB_RECURSE tsrcs CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
    if(NOT tsrcs)
        return()
    endif()
    add_executable(${target}_tests ${tsrcs})
    if(A_GUI)
        set(main kivo_test_main_gui)
    else()
        set(main kivo_test_main_core)
    endif()
    target_link_libraries(${target}_tests PRIVATE ${target} ${A_DEPS} ${main} kivo_test_support
        GTest::gtest GTest::gmock)
    target_compile_definitions(${target}_tests PRIVATE
        KIVO_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
        KIVO_BUILD_DIR="${CMAKE_BINARY_DIR}")
    kivo_warnings(${target}_tests)
    kivo_test_timeout(timeout 120)
    gtest_discover_tests(${target}_tests
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS "${A_LABELS}" TIMEOUT ${timeout})
endfunction()
