# Run by CPack once the package's files are staged: the program moves from
# usr/bin to usr/games, where Debian keeps games (on the default PATH). It still
# finds usr/share/korvalen/data, which is looked for beside its directory.
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT EXISTS "${staged}/bin/korvalen")
  message(FATAL_ERROR "debian_games.cmake: no ${staged}/bin/korvalen to move")
endif()
file(MAKE_DIRECTORY "${staged}/games")
file(RENAME "${staged}/bin/korvalen" "${staged}/games/korvalen")
file(GLOB left "${staged}/bin/*")
if(NOT left)
  file(REMOVE_RECURSE "${staged}/bin")
endif()
