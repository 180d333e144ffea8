# Every library comes from Debian (deps/debian-packages.txt); nothing is vendored.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
# OpenSSL: only the tests and benchmarks, as the reference our own digests and ciphers are checked against.
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(fmt REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
# Header-only: Boost.Beast's HTTP parser for the development update server.
find_package(Boost 1.74 REQUIRED)
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.3)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle)
# Linked without its include folder, which holds a zip.h of its own: the code includes
# <minizip/unzip.h>, and <zip.h> stays libzip's.
pkg_check_modules(MINIZIP REQUIRED minizip)
find_package(ZLIB REQUIRED)
pkg_check_modules(GMP REQUIRED IMPORTED_TARGET gmp gmpxx)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
# Debian builds cpp-httplib as a shared library; its flags (TLS, compression) change the class layout.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

# LPeg and cjson are linked statically and offered to scripts through package.preload. Lua, GMP,
# pugixml, Nettle, minizip and zlib are linked from the archives Debian ships: only what we call is
# taken in, start-up has six shared objects fewer to map, relocate and bind (a one-frame boot spent
# a sixth of its time in the dynamic loader), and the binding's calls into Lua go direct. Debian's archives are not position-independent, so
# the shared runtime of the debug presets takes the shared objects instead.
if(LARKMOOR_SHARED_RUNTIME)
  set(archive_or_shared so)
else()
  set(archive_or_shared a)
endif()
find_library(LUA_LPEG_LIB NAMES liblua5.3-lpeg.${archive_or_shared} REQUIRED)
find_library(LUA_CJSON_LIB NAMES liblua5.3-cjson.${archive_or_shared} REQUIRED)
find_library(LUA_LIB NAMES liblua5.3.${archive_or_shared} REQUIRED)
find_library(NETTLE_LIB NAMES libnettle.${archive_or_shared} REQUIRED)
find_library(MINIZIP_LIB NAMES libminizip.${archive_or_shared} REQUIRED)
find_library(ZLIB_LIB NAMES libz.${archive_or_shared} REQUIRED)
find_library(GMP_LIB NAMES libgmp.${archive_or_shared} REQUIRED)
find_library(GMPXX_LIB NAMES libgmpxx.${archive_or_shared} REQUIRED)
find_library(PUGIXML_LIB NAMES libpugixml.${archive_or_shared} REQUIRED)

find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
find_path(HTTPLIB_INCLUDE_DIR httplib.h REQUIRED)

add_library(larkmoor_deps INTERFACE)
target_include_directories(larkmoor_deps INTERFACE ${ASIO_INCLUDE_DIR} ${HTTPLIB_INCLUDE_DIR} ${GMP_INCLUDE_DIRS}
  ${PUGIXML_INCLUDE_DIRS} ${LUA_INCLUDE_DIRS} ${NETTLE_INCLUDE_DIRS})
target_compile_definitions(larkmoor_deps INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
# libcurl, SDL2, SDL2_image, SDL2_ttf, OpenAL, libsndfile and libzip are not linked: src/platform/dl
# opens them on first use, so a command that never fetches a URL, opens a display, decodes an image,
# draws text, plays a sound or writes an archive does not load them and their dependencies (window
# systems, sound servers, codecs, OpenSSL) at start-up; streamed MD5 opens libcrypto itself, for its
# faster digest. A new function of theirs gets a forwarder
# there (the link says which).
target_include_directories(larkmoor_deps INTERFACE
  $<TARGET_PROPERTY:CURL::libcurl,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:SDL2::SDL2,INTERFACE_INCLUDE_DIRECTORIES> ${SDL2_IMAGE_INCLUDE_DIRS}
  ${SDL2_TTF_INCLUDE_DIRS} ${OPENAL_INCLUDE_DIRS} ${SNDFILE_INCLUDE_DIRS} ${LIBZIP_INCLUDE_DIRS})
target_link_libraries(larkmoor_deps INTERFACE
  ${LUA_LPEG_LIB} ${LUA_CJSON_LIB} ${LUA_LIB}
  ${MINIZIP_LIB} ${ZLIB_LIB} ${NETTLE_LIB} ${GMPXX_LIB} ${GMP_LIB} ${PUGIXML_LIB} PkgConfig::HTTPLIB
  ${CMAKE_DL_LIBS}
  nlohmann_json::nlohmann_json $<IF:$<BOOL:${LARKMOOR_SHARED_RUNTIME}>,fmt::fmt,fmt::fmt-header-only> CLI11::CLI11 glm::glm Boost::headers
  Threads::Threads)
