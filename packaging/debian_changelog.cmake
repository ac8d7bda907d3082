# SPDX-License-Identifier: MIT
# The Debian changelog of the package, made from CHANGELOG.md:
#   cmake -DIN=CHANGELOG.md -DOUT=changelog -DVERSION=1.0.0
#         -DMAINTAINER="Name <address>" -P debian_changelog.cmake
# Each "## [VERSION] - YYYY-MM-DD" release becomes an entry for unstable;
# "## [Unreleased]" becomes the entry of VERSION, marked UNRELEASED and
# dated now (SOURCE_DATE_EPOCH, when set, for a reproducible package).
# Its list items become the entry's items; other text and the "###"
# headings are left out. The Markdown is kept to 76 columns, so the lines
# stay inside Debian's 80.
foreach(var IN ITEMS IN OUT VERSION MAINTAINER)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "debian_changelog.cmake: -D${var}= is needed")
    endif()
endforeach()

file(STRINGS ${IN} lines ENCODING UTF-8)
set(out "")
set(open_entry FALSE)
set(in_item FALSE)
set(trailer "")

macro(close_entry)
    if(open_entry)
        string(APPEND out "\n -- ${MAINTAINER}  ${trailer}\n\n")
    endif()
endmacro()

foreach(line IN LISTS lines)
    if(line MATCHES "^## \\[Unreleased\\]")
        close_entry()
        string(TIMESTAMP trailer "%a, %d %b %Y %H:%M:%S +0000" UTC)
        string(APPEND out "proctor (${VERSION}) UNRELEASED; urgency=medium\n\n")
        set(open_entry TRUE)
        set(in_item FALSE)
    elseif(line MATCHES "^## \\[([^]]+)\\] - ([0-9]+)-([0-9]+)-([0-9]+)")
        close_entry()
        set(release ${CMAKE_MATCH_1})
        # A date of its own, at noon: the release's day whatever the zone.
        execute_process(COMMAND date -u -d "${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4} 12:00"
                                "+%a, %d %b %Y %H:%M:%S +0000"
                        OUTPUT_VARIABLE trailer OUTPUT_STRIP_TRAILING_WHITESPACE
                        COMMAND_ERROR_IS_FATAL ANY)
        string(APPEND out "proctor (${release}) unstable; urgency=medium\n\n")
        set(open_entry TRUE)
        set(in_item FALSE)
    elseif(NOT open_entry)
    elseif(line MATCHES "^- (.*)")
        string(APPEND out "  * ${CMAKE_MATCH_1}\n")
        set(in_item TRUE)
    elseif(in_item AND line MATCHES "^  +(.*)")
        string(APPEND out "    ${CMAKE_MATCH_1}\n")
    else()
        set(in_item FALSE)
    endif()
endforeach()
close_entry()
if(out STREQUAL "")
    message(FATAL_ERROR "${IN}: no release heading (## [Unreleased] or ## [X.Y.Z] - DATE)")
endif()
string(REGEX REPLACE "\n\n$" "\n" out "${out}")
file(WRITE ${OUT} "${out}")
