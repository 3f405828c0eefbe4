# Compiles the operator profile into a small library, so the launcher needs no file beside it.
get_filename_component(_profile "${LAUNCHER_PROFILE}" ABSOLUTE)
if(NOT EXISTS "${_profile}")
    message(FATAL_ERROR "Operator profile not found: ${_profile}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_profile}")

file(READ "${_profile}" _hex HEX)
file(SHA256 "${_profile}" _sha256)
string(SUBSTRING "${_sha256}" 0 32 PROFILE_FINGERPRINT)
# The development profile is public: programs built with it are told apart from release builds.
set(_development "${CMAKE_SOURCE_DIR}/profiles/dev.ini")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_development}")
file(SHA256 "${_development}" _development_sha256)
string(SUBSTRING "${_development_sha256}" 0 32 DEVELOPMENT_PROFILE_FINGERPRINT)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," PROFILE_BYTES "${_hex}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/embedded_profile.cpp.in"
               "${CMAKE_BINARY_DIR}/generated/embedded_profile.cpp" @ONLY)

add_library(launcher_profile STATIC "${CMAKE_BINARY_DIR}/generated/embedded_profile.cpp")
target_include_directories(launcher_profile PUBLIC "${CMAKE_SOURCE_DIR}/src")
