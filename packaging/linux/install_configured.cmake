# Run by the install rules (installed_file() in ../CMakeLists.txt), when the game is installed:
# configures `template` into `configured` with the folders the game is installed in, for the
# prefix of this install (CMAKE_INSTALL_PREFIX as cmake --install sets it), and installs it into
# `destination` (under that prefix unless absolute; file(INSTALL) puts DESTDIR in front), gzipped
# when `gzip` is true. Given: the templates' other values, `games_dir`, `game_dir` and
# `pictures_dir` (relative to the prefix, or absolute).

# A folder as installed: absolute, normalised (a prefix given as "/opt/fimbo/" or "x/../y").
function(installed_folder out folder)
  cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE
    OUTPUT_VARIABLE folder)
  string(REGEX REPLACE "(.)/$" "\\1" folder "${folder}")
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

installed_folder(games "${games_dir}")
installed_folder(game "${game_dir}")
installed_folder(pictures "${pictures_dir}")
installed_folder(destination "${destination}")
if(NOT CMAKE_INSTALL_PREFIX MATCHES "^/" OR CMAKE_INSTALL_PREFIX MATCHES "[\n\r\t]")
  message(FATAL_ERROR "The install prefix \"${CMAKE_INSTALL_PREFIX}\" is not an absolute path "
    "of printable characters, which the desktop entry and the manual page can name")
endif()

# The desktop entry's words (its string values escape a backslash; Exec quotes a path that holds
# more than letters, digits and ./_+-, escaping ", `, $ and \ inside the quotes).
set(launcher "${games}/fimbo")
set(FIMBO_INSTALLED_EXEC "${launcher}")
if(NOT launcher MATCHES "^[A-Za-z0-9./_+-]+$")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" FIMBO_INSTALLED_EXEC "${launcher}")
  set(FIMBO_INSTALLED_EXEC "\"${FIMBO_INSTALLED_EXEC}\"")
endif()
string(REPLACE "\\" "\\\\" FIMBO_INSTALLED_EXEC "${FIMBO_INSTALLED_EXEC}")
string(REPLACE "\\" "\\\\" FIMBO_INSTALLED_PICTURES "${pictures}")

# The manual page's (roff's escape for a backslash, a minus where a path has a hyphen).
function(roff_path out path)
  string(REPLACE "\\" "\\e" path "${path}")
  string(REPLACE "-" "\\-" path "${path}")
  string(REPLACE "\"" "\"\"" path "${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()
roff_path(FIMBO_MAN_PICTURES "${pictures}")
roff_path(FIMBO_MAN_GAME "${game}/fimbo")
roff_path(FIMBO_MAN_LAUNCHER "${launcher}")

if(gzip)
  configure_file("${template}" "${configured}.text" @ONLY)
  execute_process(COMMAND gzip -9 -n -c "${configured}.text" OUTPUT_FILE "${configured}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${configured}.text: ${status}")
  endif()
else()
  configure_file("${template}" "${configured}" @ONLY)
endif()
file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${configured}")
