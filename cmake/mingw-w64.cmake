# What both Windows toolchains share (Debian: mingw-w64); the including file
# sets KORVALEN_MINGW_TRIPLE and CMAKE_SYSTEM_PROCESSOR. Libraries and headers
# come from the cross root only, so none of the host's (SDL2, OpenGL, libjpeg,
# pkg-config's) reach the Windows program.
set(CMAKE_SYSTEM_NAME Windows)

# The POSIX-thread variants: std::thread and friends as GoogleTest needs them.
find_program(CMAKE_C_COMPILER NAMES ${KORVALEN_MINGW_TRIPLE}-gcc-posix ${KORVALEN_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${KORVALEN_MINGW_TRIPLE}-g++-posix ${KORVALEN_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${KORVALEN_MINGW_TRIPLE}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${KORVALEN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config would answer with the host's .pc files.
set(PKG_CONFIG_EXECUTABLE "" CACHE FILEPATH "no pkg-config in the cross build" FORCE)
set(ENV{PKG_CONFIG_LIBDIR} "")

# The C and C++ runtimes and winpthread linked in: the program needs only the system's DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
