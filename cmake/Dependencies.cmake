# Every library comes from Debian (deps/debian-packages.txt); nothing is vendored. Each one is an
# interface target larkmoor_lib_<name>, and cmake/Layers.cmake says which layers may use which.
include(${CMAKE_CURRENT_LIST_DIR}/LibraryRules.cmake)

# desktop: windows, pixels, fonts and sound through SDL2, SDL2_ttf, OpenAL Soft and libsndfile.
# null: the null render, audio and services back ends only, as a headless server or a phone port
# before its own back ends; none of those four libraries is looked for, linked or opened.
set(LARKMOOR_BACKENDS desktop CACHE STRING "The back ends to build: desktop or null")
set_property(CACHE LARKMOOR_BACKENDS PROPERTY STRINGS desktop null)
if(NOT LARKMOOR_BACKENDS MATCHES "^(desktop|null)$")
  message(FATAL_ERROR "LARKMOOR_BACKENDS is '${LARKMOOR_BACKENDS}'; it is desktop or null.")
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(fmt REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
# Header-only: Boost.Beast's HTTP parser for the development update server.
find_package(Boost 1.74 REQUIRED)
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.3)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle)
# Linked without its include folder, which holds a zip.h of its own: the code includes
# <minizip/unzip.h>, and <zip.h> stays libzip's.
pkg_check_modules(MINIZIP REQUIRED minizip)
pkg_check_modules(GMP REQUIRED IMPORTED_TARGET gmp gmpxx)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)

# LPeg and cjson are linked statically and offered to scripts through package.preload. Lua, GMP,
# pugixml, Nettle, minizip and zlib are linked from the archives Debian ships: only what we call is
# taken in, start-up has six shared objects fewer to map, relocate and bind (a one-frame boot spent
# a sixth of its time in the dynamic loader), and the binding's calls into Lua go direct. Debian's
# archives are not position-independent, so the shared runtime of the debug presets takes the shared
# objects instead.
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
find_path(GLM_INCLUDE_DIR glm/glm.hpp REQUIRED)
find_path(FMT_INCLUDE_DIR fmt/format.h REQUIRED)
find_path(JSON_INCLUDE_DIR nlohmann/json.hpp REQUIRED)
find_path(CLI11_INCLUDE_DIR CLI/CLI.hpp REQUIRED)
find_path(NETTLE_INCLUDE_DIR nettle/md5.h REQUIRED)
find_path(MINIZIP_INCLUDE_DIR minizip/unzip.h REQUIRED)
find_path(GMP_H_DIR gmp.h REQUIRED)
find_path(GMPXX_H_DIR gmpxx.h REQUIRED)
find_path(PUGIXML_INCLUDE_DIR pugixml.hpp REQUIRED)
find_path(LIBZIP_H_DIR zip.h REQUIRED)
find_path(LIBZIPCONF_H_DIR zipconf.h REQUIRED)
find_path(CURL_H_DIR curl/curl.h REQUIRED)
find_path(PNG_H_DIR png.h REQUIRED)

# Libraries that platform/dl opens on first use (libcurl, libzip, libpng and, in the desktop build,
# SDL2, SDL2_ttf, OpenAL Soft, libsndfile) have no LINK: a command that never fetches a URL, writes an
# archive, decodes an image, opens a display, draws text or plays a sound does not load them and their
# dependencies (window systems, sound servers, codecs, OpenSSL) at start-up; streamed MD5 opens
# libcrypto itself, for its faster digest. A new function of theirs gets a forwarder there (the link
# says which). fmt is header-only where the program takes libstdc++ in (the top CMakeLists.txt).
larkmoor_library(fmt LINK $<IF:$<BOOL:${LARKMOOR_SHARED_RUNTIME}>,fmt::fmt,fmt::fmt-header-only>)
larkmoor_library_headers(fmt ${FMT_INCLUDE_DIR} fmt/*)
larkmoor_library(glm LINK glm::glm)
larkmoor_library_headers(glm ${GLM_INCLUDE_DIR} glm/*)
larkmoor_library(nlohmann_json LINK nlohmann_json::nlohmann_json)
larkmoor_library_headers(nlohmann_json ${JSON_INCLUDE_DIR} nlohmann/*)
larkmoor_library(lua INCLUDE ${LUA_INCLUDE_DIRS} LINK ${LUA_LPEG_LIB} ${LUA_CJSON_LIB} ${LUA_LIB})
find_path(LUA_H_DIR lua.hpp PATH_SUFFIXES lua5.3 REQUIRED)
get_filename_component(lua_parent ${LUA_H_DIR} DIRECTORY)
larkmoor_library_headers(lua ${LUA_H_DIR} *.h *.hpp)
larkmoor_library_headers(lua ${lua_parent} lua5.3/*)
larkmoor_library(pugixml LINK ${PUGIXML_LIB})
larkmoor_library_headers(pugixml ${PUGIXML_INCLUDE_DIR} pugixml.hpp pugiconfig.hpp)
larkmoor_library(gmp LINK ${GMPXX_LIB} ${GMP_LIB})
larkmoor_library_headers(gmp ${GMP_H_DIR} gmp.h)
larkmoor_library_headers(gmp ${GMPXX_H_DIR} gmpxx.h)
larkmoor_library(nettle INCLUDE ${NETTLE_INCLUDE_DIRS} LINK ${NETTLE_LIB})
larkmoor_library_headers(nettle ${NETTLE_INCLUDE_DIR} nettle/*)
larkmoor_library(minizip LINK ${MINIZIP_LIB})
larkmoor_library_headers(minizip ${MINIZIP_INCLUDE_DIR} minizip/*)
larkmoor_library(zlib INCLUDE ${ZLIB_INCLUDE_DIRS} LINK ${ZLIB_LIB})
larkmoor_library_headers(zlib ${ZLIB_INCLUDE_DIRS} zlib.h zconf.h)
larkmoor_library(libzip INCLUDE ${LIBZIP_INCLUDE_DIRS})
larkmoor_library_headers(libzip ${LIBZIP_H_DIR} zip.h)
larkmoor_library_headers(libzip ${LIBZIPCONF_H_DIR} zipconf.h)
larkmoor_library(curl INCLUDE ${CURL_INCLUDE_DIRS})
larkmoor_library_headers(curl ${CURL_H_DIR} curl/*)
larkmoor_library(png INCLUDE ${PNG_INCLUDE_DIRS})
larkmoor_library_headers(png ${PNG_H_DIR} png.h pngconf.h pnglibconf.h libpng16/*)
larkmoor_library(asio INCLUDE ${ASIO_INCLUDE_DIR} DEFINE ASIO_STANDALONE ASIO_NO_DEPRECATED)
larkmoor_library_headers(asio ${ASIO_INCLUDE_DIR} asio.hpp asio/*)
larkmoor_library(boost LINK Boost::headers)
larkmoor_library_headers(boost ${Boost_INCLUDE_DIRS} boost/beast.hpp boost/beast/* boost/asio.hpp boost/asio/*)
larkmoor_library(cli11 LINK CLI11::CLI11)
larkmoor_library_headers(cli11 ${CLI11_INCLUDE_DIR} CLI/*)

# Only for the tests and benchmarks. OpenSSL is the reference our own digests and ciphers are checked
# against; Debian builds cpp-httplib as a shared library, and its flags (TLS, compression) change the
# class layout, so it comes with them.
find_package(OpenSSL REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_path(HTTPLIB_INCLUDE_DIR httplib.h REQUIRED)
larkmoor_library(openssl LINK OpenSSL::Crypto)
larkmoor_library_headers(openssl ${OPENSSL_INCLUDE_DIR} openssl/*)
larkmoor_library(httplib INCLUDE ${HTTPLIB_INCLUDE_DIR} LINK PkgConfig::HTTPLIB)
larkmoor_library_headers(httplib ${HTTPLIB_INCLUDE_DIR} httplib.h)

if(LARKMOOR_BACKENDS STREQUAL "desktop")
  find_path(SDL2_H_DIR SDL.h PATH_SUFFIXES SDL2 REQUIRED)
  find_path(SDL2_TTF_H_DIR SDL_ttf.h PATH_SUFFIXES SDL2 REQUIRED)
  find_path(OPENAL_H_DIR AL/al.h REQUIRED)
  find_path(SNDFILE_H_DIR sndfile.h REQUIRED)
  get_filename_component(sdl2_parent ${SDL2_H_DIR} DIRECTORY)
  larkmoor_library(sdl2 INCLUDE ${SDL2_H_DIR})
  file(GLOB sdl2_headers RELATIVE ${SDL2_H_DIR} ${SDL2_H_DIR}/*.h)
  list(REMOVE_ITEM sdl2_headers SDL_ttf.h)
  larkmoor_library_headers(sdl2 ${SDL2_H_DIR} ${sdl2_headers})
  list(TRANSFORM sdl2_headers PREPEND SDL2/)
  larkmoor_library_headers(sdl2 ${sdl2_parent} ${sdl2_headers})
  larkmoor_library(sdl2_ttf INCLUDE ${SDL2_TTF_H_DIR})
  larkmoor_library_headers(sdl2_ttf ${SDL2_TTF_H_DIR} SDL_ttf.h)
  larkmoor_library_headers(sdl2_ttf ${sdl2_parent} SDL2/SDL_ttf.h)
  larkmoor_library(openal INCLUDE ${OPENAL_H_DIR})
  larkmoor_library_headers(openal ${OPENAL_H_DIR} AL/*)
  larkmoor_library(sndfile INCLUDE ${SNDFILE_H_DIR})
  larkmoor_library_headers(sndfile ${SNDFILE_H_DIR} sndfile.h sndfile.hh)
endif()
