# Installs the manual pages and the changelog as a distribution installs
# them, run by `cmake --install` and by cpack with the prefix of that
# installation: the pages name its documentation directory and are gzipped
# with `gzip -9n` (no name, no time stamp: the same bytes every time), and
# CHANGELOG.md becomes changelog.gz, in the form of a Debian changelog
# (cmake/debian_changelog.cmake). Without gzip the pages and CHANGELOG.md are
# installed as they are. Set before: ZENT_SOURCE_DIR, ZENT_STAGE_DIR,
# ZENT_VERSION, ZENT_MAN_DATE, ZENT_MAINTAINER, ZENT_MANDIR, ZENT_DOCDIR_IN_PREFIX,
# ZENT_VIMDIR_IN_PREFIX and ZENT_NVIMDIR_IN_PREFIX (the last three relative to
# the prefix or absolute). The environment variable
# ZENT_SHOWN_PREFIX, when set, is the prefix that the pages name in place of
# the one installed under (a package staged elsewhere).

include("${CMAKE_CURRENT_LIST_DIR}/debian_changelog.cmake")
set(shown_prefix "${CMAKE_INSTALL_PREFIX}")
if(DEFINED ENV{ZENT_SHOWN_PREFIX})
  set(shown_prefix "$ENV{ZENT_SHOWN_PREFIX}")
endif()
if(IS_ABSOLUTE "${ZENT_DOCDIR_IN_PREFIX}")
  set(ZENT_DOCDIR "${ZENT_DOCDIR_IN_PREFIX}")
  set(installed_docdir "${ZENT_DOCDIR_IN_PREFIX}")
else()
  set(ZENT_DOCDIR "${shown_prefix}/${ZENT_DOCDIR_IN_PREFIX}")
  set(installed_docdir "${CMAKE_INSTALL_PREFIX}/${ZENT_DOCDIR_IN_PREFIX}")
endif()
foreach(editor VIMDIR NVIMDIR)
  if(IS_ABSOLUTE "${ZENT_${editor}_IN_PREFIX}")
    set(ZENT_${editor} "${ZENT_${editor}_IN_PREFIX}")
  else()
    set(ZENT_${editor} "${shown_prefix}/${ZENT_${editor}_IN_PREFIX}")
  endif()
endforeach()
set(PROJECT_VERSION "${ZENT_VERSION}")
find_program(ZENT_GZIP gzip)
set(directory_permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                          WORLD_READ WORLD_EXECUTE)

# Installs `file` into `destination`, gzipped as `name`.gz where gzip is.
function(install_gzipped file destination name)
  set(installed "${file}")
  if(ZENT_GZIP)
    set(installed "${ZENT_STAGE_DIR}/${name}.gz")
    execute_process(COMMAND "${ZENT_GZIP}" -9n -c "${file}" OUTPUT_FILE "${installed}"
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip failed on ${file}")
    endif()
  endif()
  file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${installed}"
       DIR_PERMISSIONS ${directory_permissions})
endfunction()

file(MAKE_DIRECTORY "${ZENT_STAGE_DIR}")
foreach(page zent.1 unzent.1 zent.5)
  string(REGEX REPLACE ".*\\." "" section "${page}")
  configure_file("${ZENT_SOURCE_DIR}/man/${page}" "${ZENT_STAGE_DIR}/${page}" @ONLY)
  if(IS_ABSOLUTE "${ZENT_MANDIR}")
    set(mandir "${ZENT_MANDIR}")
  else()
    set(mandir "${CMAKE_INSTALL_PREFIX}/${ZENT_MANDIR}")
  endif()
  install_gzipped("${ZENT_STAGE_DIR}/${page}" "${mandir}/man${section}" "${page}")
endforeach()
if(ZENT_GZIP)
  zent_debian_changelog("${ZENT_SOURCE_DIR}/CHANGELOG.md" zent "${ZENT_MAINTAINER}"
                        "${ZENT_STAGE_DIR}/changelog")
  install_gzipped("${ZENT_STAGE_DIR}/changelog" "${installed_docdir}" changelog)
else()
  file(INSTALL DESTINATION "${installed_docdir}" TYPE FILE FILES "${ZENT_SOURCE_DIR}/CHANGELOG.md"
       DIR_PERMISSIONS ${directory_permissions})
endif()
