# Run by cpack after it makes the packages (CPACK_POST_BUILD_SCRIPTS).
#
# The members of a Debian package's ar archive (debian-binary,
# control.tar.*, data.tar.*) are given the mode 100644, so that the package
# is the same bytes whatever the umask of the cpack run, whose files the
# archive would otherwise take its modes from. The mode is the 8 characters
# at offset 40 of each 60-character member header; the archive itself starts
# with the 8 characters "!<arch>\n", and each member's data is padded to an
# even length.

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${package}" size)
  file(READ "${package}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${package} is not an ar archive")
  endif()
  set(mode_file "${CPACK_TOPLEVEL_DIRECTORY}/deb-member-mode")
  file(WRITE "${mode_file}" "100644  ")
  set(offset 8)
  while(offset LESS size)
    file(READ "${package}" header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 member_size)
    string(STRIP "${member_size}" member_size)
    if(NOT member_size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: no member header at offset ${offset}")
    endif()
    math(EXPR mode_offset "${offset} + 40")
    execute_process(COMMAND dd "of=${package}" bs=1 "seek=${mode_offset}" conv=notrunc status=none
                    INPUT_FILE "${mode_file}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${package}: the mode of a member could not be set")
    endif()
    math(EXPR offset "${offset} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
endforeach()
