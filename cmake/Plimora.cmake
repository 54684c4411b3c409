# Common compile settings and helpers for every target of the project.

# The colour function relies on exact IEEE and x87 extended arithmetic: nothing here may
# enable -ffast-math or contraction into fused multiply-adds.
add_compile_options(-Wall -Wextra -ffp-contract=off)
if(PLIMORA_WERROR)
    add_compile_options(-Werror)
endif()

if(PLIMORA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

if(PLIMORA_DEBIAN_FLAGS)
    # Debian's hardening on top of the build type's own options: everything that
    # dpkg-buildpackage would set, with every hardening feature (bindnow among them).
    set(ENV{DEB_BUILD_MAINT_OPTIONS} "hardening=+all")
    foreach(flags CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
        execute_process(COMMAND dpkg-buildflags --get ${flags} OUTPUT_VARIABLE debian_${flags}
                        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    string(APPEND CMAKE_C_FLAGS " ${debian_CPPFLAGS} ${debian_CFLAGS}")
    string(APPEND CMAKE_CXX_FLAGS " ${debian_CPPFLAGS} ${debian_CXXFLAGS}")
    foreach(kind EXE SHARED MODULE)
        string(APPEND CMAKE_${kind}_LINKER_FLAGS " ${debian_LDFLAGS}")
    endforeach()
endif()

if(PLIMORA_TESTS)
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()

# plimora_library(NAME SOURCES... [DEPS libs...])
function(plimora_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    if(ARG_DEPS)
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    endif()
endfunction()

# plimora_test(NAME SOURCES... [DEPS libs...]): one GoogleTest executable, its cases
# registered with CTest one by one. Like the programs, it hands the program's resources
# to the platform before its first test.
function(plimora_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/program_resources.cpp)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} plimora_resources plimora_platform_core
                                          GTest::gtest GTest::gtest_main)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
