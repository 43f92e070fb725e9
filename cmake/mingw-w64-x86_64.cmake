# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64). The programs it
# makes run here under Wine, which CTest uses as the emulator for them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(tez_mingw x86_64-w64-mingw32)
# The posix thread model is the one whose C++ library is complete (std::thread and friends).
find_program(CMAKE_CXX_COMPILER NAMES ${tez_mingw}-g++-posix ${tez_mingw}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${tez_mingw}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${tez_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(tez_wine NAMES wine)
if(tez_wine)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${tez_wine})
endif()
