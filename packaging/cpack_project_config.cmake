# Read by cpack before it makes each package (CPACK_PROJECT_CONFIG_FILE).
#
# Packages of one commit are the same bytes whoever makes them and when:
# every time stamp in them is SOURCE_DATE_EPOCH, which is taken, when the
# environment does not set it, from the time of the last commit of the
# source tree, or outside a git checkout from the date of the newest version
# in CHANGELOG.md ("## 1.1.0 (2026-12-24)"), at midnight UTC.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "")
  find_program(ZENT_GIT git)
  if(ZENT_GIT AND EXISTS "@CMAKE_SOURCE_DIR@/.git")
    execute_process(COMMAND "${ZENT_GIT}" -C "@CMAKE_SOURCE_DIR@" log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                    RESULT_VARIABLE failed)
    if(failed)
      set(epoch "")
    endif()
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    include("@CMAKE_SOURCE_DIR@/cmake/debian_changelog.cmake")
    zent_changelog_epoch("@CMAKE_SOURCE_DIR@/CHANGELOG.md" epoch)
    if(epoch STREQUAL "")
      message(FATAL_ERROR "CHANGELOG.md has no heading \"## VERSION (YYYY-MM-DD)\" to date the packages by")
    endif()
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()

# A ZIP stores its times as DOS dates and times in local time: they are
# written in UTC, so that the time zone of the run changes no byte.
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(ENV{TZ} "UTC0")
endif()

# An archive (the tarball) stands for a prefix, /usr/local unless it is
# unpacked elsewhere: the manual pages in it name the documentation
# directory there, not the directory where cpack staged it
# (cmake/install_docs.cmake). A package manager's package is staged under
# its own prefix, which the pages name as they are.
if(CPACK_GENERATOR MATCHES "^(TGZ|TBZ2|TXZ|TZ|TZST|ZIP|7Z|STGZ)$")
  set(ENV{ZENT_SHOWN_PREFIX} "/usr/local")
else()
  unset(ENV{ZENT_SHOWN_PREFIX})
endif()
