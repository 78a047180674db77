# Run by CPack on its staged copy of the package, before it is packed: strips the game as
# Debian's own packages are stripped (dh_strip), symbols and the compiler's notes alike.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/lib/games/fimbo/fimbo")
if(NOT programs)
  message(FATAL_ERROR "No game to strip in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program IN LISTS programs)
  execute_process(
    COMMAND strip --remove-section=.comment --remove-section=.note --strip-unneeded ${program}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
