# cmake -DSOURCE=DIR -DWORK=DIR -DVERSION=V -P changelog_test.cmake: the latest entry's
# version and date, as the build reads them from a Debian changelog, the changelogs it
# refuses, and the project's own changelog at the project's version.
cmake_minimum_required(VERSION 3.25)
include(${SOURCE}/cmake/DebianChangelog.cmake)

set(failures 0)

# check(NAME TEXT WANT): the changelog TEXT reads as WANT ("VERSION DATE"), or with an
# empty WANT stops the configuration.
function(check name text want)
    file(WRITE ${WORK}/changelog "${text}")
    file(WRITE ${WORK}/read.cmake "cmake_minimum_required(VERSION 3.25)
include(${SOURCE}/cmake/DebianChangelog.cmake)
plimora_changelog_release(${WORK}/changelog version date)
message(\"\${version} \${date}\")\n")
    execute_process(COMMAND ${CMAKE_COMMAND} -P ${WORK}/read.cmake RESULT_VARIABLE status
                    OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(STRIP "${err}" err)
    if(want STREQUAL "")
        if(status EQUAL 0)
            message("FAIL ${name}: read as \"${err}\", not refused")
            math(EXPR failures "${failures} + 1")
        endif()
    elseif(NOT status EQUAL 0 OR NOT err STREQUAL want)
        message("FAIL ${name}: \"${err}\" (status ${status}), not \"${want}\"")
        math(EXPR failures "${failures} + 1")
    endif()
    set(failures ${failures} PARENT_SCOPE)
endfunction()

set(entry "plimora (1.2.0) unstable\; urgency=medium\n\n  * A change.\n\n")
set(trailer " -- Plimora maintainers <m@example.org>  ")
set(older "plimora (1.1.0) unstable\; urgency=low\n\n  * Older.\n\n${trailer}Mon, 01 Jun 2026 09:00:00 +0000\n")

check("two entries, the latest's date"
      "${entry}${trailer}Sat, 02 Jan 2027 18:00:00 +0000\n\n${older}" "1.2.0 2027-01-02")
check("a day of one digit" "${entry}${trailer}Sun, 3 Jan 2027 18:00:00 +0000\n" "1.2.0 2027-01-03")
check("December" "${entry}${trailer}Sun, 20 Dec 2026 12:00:00 +0000\n" "1.2.0 2026-12-20")
check("the latest entry undated, an older one dated" "${entry}${older}" "")
check("another package's entry"
      "hello (1.0) unstable\; urgency=low\n\n${trailer}Sun, 20 Dec 2026 12:00:00 +0000\n" "")
check("a month that is none" "${entry}${trailer}Sun, 20 Dez 2026 12:00:00 +0000\n" "")
check("an empty file" "" "")

plimora_changelog_release(${SOURCE}/debian/changelog version date)
if(NOT version STREQUAL VERSION)
    message("FAIL debian/changelog's latest entry is ${version}, the project ${VERSION}")
    math(EXPR failures "${failures} + 1")
endif()
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} changelog cases failed")
endif()
