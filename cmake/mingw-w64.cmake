# Cross build of the Windows executable with Debian's mingw-w64 (x86-64).
#   cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZELVORA_MINGW_TRIPLE x86_64-w64-mingw32)
# The posix thread model: GCC 12's win32 model has no std::thread or std::mutex.
set(CMAKE_C_COMPILER ${ZELVORA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZELVORA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_ASM_COMPILER ${ZELVORA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_RC_COMPILER ${ZELVORA_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZELVORA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows 7 is the oldest system supported.
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0601 -DWINVER=0x0601")
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0601 -DWINVER=0x0601")
# One file that runs by itself: no libstdc++, libgcc or winpthread DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The header-only libraries (Boost, nlohmann-json) come from the build machine. Only their
# own folders are put on the include path: the rest of /usr/include belongs to Linux.
set(ZELVORA_MINGW_HEADERS ${CMAKE_BINARY_DIR}/mingw-headers)
file(MAKE_DIRECTORY ${ZELVORA_MINGW_HEADERS})
foreach(library IN ITEMS boost nlohmann)
  if(EXISTS /usr/include/${library} AND NOT EXISTS ${ZELVORA_MINGW_HEADERS}/${library})
    file(CREATE_LINK /usr/include/${library} ${ZELVORA_MINGW_HEADERS}/${library} SYMBOLIC)
  endif()
endforeach()
set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES ${ZELVORA_MINGW_HEADERS})
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${ZELVORA_MINGW_HEADERS})
set(Boost_INCLUDE_DIR ${ZELVORA_MINGW_HEADERS})
set(Boost_NO_BOOST_CMAKE ON)
set(Boost_NO_SYSTEM_PATHS ON)
