# The checker as a library for search programs: libamberlode.a (the core itself) and
# libamberlode.so with only the public functions exported, installed with a CMake package
# (find_package(amberlode) gives amberlode::amberlode and amberlode::amberlode_static)
# and a pkg-config file.
#
# What a consumer may rely on: the header needs C++20, and both targets say so as a usage
# requirement, so a program compiles with its compiler's default standard; the archive is
# position-independent, so it links into a shared object (a plugin, a language extension);
# the version macros come from project(VERSION) alone.
include(CMakePackageConfigHelpers)

# The shared library passes the public structs by value, so a release that adds a field
# changes its ABI. Until 1.0 a minor release may do that: while the major version is 0 the
# SONAME carries the minor version (libamberlode.so.0.1), and the CMake package asks for the
# same minor version; from 1.0 on the major version alone.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(AMBERLODE_SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  set(AMBERLODE_PACKAGE_COMPATIBILITY SameMinorVersion)
else()
  set(AMBERLODE_SOVERSION ${PROJECT_VERSION_MAJOR})
  set(AMBERLODE_PACKAGE_COMPATIBILITY SameMajorVersion)
endif()

# amberlode/version.h, beside the public header in the build tree and once installed.
set(AMBERLODE_GENERATED_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include)
configure_file(${PROJECT_SOURCE_DIR}/cmake/version.h.in
               ${AMBERLODE_GENERATED_INCLUDE_DIR}/amberlode/version.h @ONLY)
# Every target of the project may include the public header, also those that compile
# their own copy of the core (the fuzzers' instrumented one), so the folder is on the
# include path of this directory and those below it.
include_directories(${AMBERLODE_GENERATED_INCLUDE_DIR})

target_include_directories(amberlode_objects PUBLIC ${AMBERLODE_GENERATED_INCLUDE_DIR})
target_compile_features(amberlode_objects PUBLIC cxx_std_20)
target_include_directories(amberlode_core
                           PUBLIC $<BUILD_INTERFACE:${AMBERLODE_GENERATED_INCLUDE_DIR}>)
target_compile_features(amberlode_core PUBLIC cxx_std_20)
set_target_properties(
  amberlode_core PROPERTIES OUTPUT_NAME amberlode EXPORT_NAME amberlode_static
                            POSITION_INDEPENDENT_CODE ON)

# The same objects as the archive (CMakeLists.txt: amberlode_objects).
add_library(amberlode_shared SHARED $<TARGET_OBJECTS:amberlode_objects>)
target_include_directories(
  amberlode_shared
  PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
         $<BUILD_INTERFACE:${AMBERLODE_GENERATED_INCLUDE_DIR}>
         $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_compile_features(amberlode_shared PUBLIC cxx_std_20)
set_target_properties(
  amberlode_shared PROPERTIES OUTPUT_NAME amberlode EXPORT_NAME amberlode
                              VERSION ${PROJECT_VERSION} SOVERSION ${AMBERLODE_SOVERSION})
# The library exports the functions of namespace amberlode and nothing else: the standard
# library's templates that it instantiates keep their default visibility in its headers,
# so the version script hides them. Full RELRO and immediate binding: the relocated data is
# read-only once the library is loaded.
target_link_options(
  amberlode_shared PRIVATE
  -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/amberlode.map -Wl,-z,relro,-z,now)
set_property(TARGET amberlode_shared APPEND PROPERTY LINK_DEPENDS
                                                     ${PROJECT_SOURCE_DIR}/cmake/amberlode.map)
add_library(amberlode::amberlode ALIAS amberlode_shared)
add_library(amberlode::amberlode_static ALIAS amberlode_core)

# The install components are the Debian packages' (cmake/packaging.cmake): the shared
# library alone is `library`; everything a program is built with is `development`.
install(TARGETS amberlode_core amberlode_shared
        EXPORT amberlodeTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
                NAMELINK_COMPONENT development
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/amberlode
                  ${AMBERLODE_GENERATED_INCLUDE_DIR}/amberlode
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)

set(AMBERLODE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/amberlode)
install(EXPORT amberlodeTargets NAMESPACE amberlode:: DESTINATION ${AMBERLODE_CMAKE_DIR}
        COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/amberlodeConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/amberlodeConfig.cmake
                              INSTALL_DESTINATION ${AMBERLODE_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/amberlodeConfigVersion.cmake
                                 COMPATIBILITY ${AMBERLODE_PACKAGE_COMPATIBILITY})
install(FILES ${PROJECT_BINARY_DIR}/amberlodeConfig.cmake
              ${PROJECT_BINARY_DIR}/amberlodeConfigVersion.cmake
        DESTINATION ${AMBERLODE_CMAKE_DIR} COMPONENT development)

# The pkg-config file names the prefix of the install itself (`cmake --install --prefix`
# may choose another than the build's), so its paths are plain: -I/usr/include, not a path
# through the pkg-config folder. It is written when the install runs.
install(CODE "
  set(AMBERLODE_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(CMAKE_INSTALL_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(CMAKE_INSTALL_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/cmake/amberlode.pc.in\"
                 \"${PROJECT_BINARY_DIR}/pkgconfig/amberlode.pc\" @ONLY)"
        COMPONENT development)
install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/amberlode.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
