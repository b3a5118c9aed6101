# The manual page, the documentation with the example candidates, and the Debian packages.
#
# Every install rule of the project names its component, and each component is one
# Debian package:
#   command      amberlode          the commands, their manual pages, this README, the examples
#   library      libamberlode0.1    the shared library (the package is named after its
#                                   SONAME, libamberlode.so.0.1, as Debian names them)
#   development  libamberlode-dev   the headers, the static archive, the unversioned .so link,
#                                   the CMake package and the pkg-config file
#   python       python3-amberlode  the Python module (with AMBERLODE_PYTHON)
#
# With AMBERLODE_DEBIAN (the `package` preset: prefix /usr) the files are laid out as Debian
# ships them and CPack makes one package for each component that has files in it:
#   cmake --workflow --preset package   ->  build/package/*.deb

install(FILES ${PROJECT_SOURCE_DIR}/doc/amberlode.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT command)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT command)
install(FILES ${PROJECT_SOURCE_DIR}/doc/amberlode-report.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT command)
install(FILES ${PROJECT_SOURCE_DIR}/doc/amberlode-verify-certificate.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT command)
install(FILES ${PROJECT_SOURCE_DIR}/doc/amberlode-search.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT command)
# The schema of amberlode-report --json, named in its manual page.
install(FILES ${PROJECT_SOURCE_DIR}/doc/report-schema.json DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT command)
# The candidates keep their paths below the documentation folder, so that
# examples/expected.tsv can be checked from there as from the source tree.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        COMPONENT command
        FILES_MATCHING PATTERN "*.txt" PATTERN "expected.tsv" PATTERN "README.md"
        PATTERN "library" EXCLUDE)
# The Coq library of exported proofs (amberlode-report --coq), as sources: a reader
# compiles it with the Coq at hand (the README's section "Verdicts as theorems").
install(FILES ${PROJECT_SOURCE_DIR}/coq/_CoqProject ${PROJECT_SOURCE_DIR}/coq/Statement.v
              ${PROJECT_SOURCE_DIR}/coq/Check.v
        DESTINATION ${CMAKE_INSTALL_DATADIR}/amberlode/coq COMPONENT command)

option(AMBERLODE_DEBIAN "Lay out the install as the Debian packages and make them with CPack"
       OFF)
if(NOT AMBERLODE_DEBIAN)
  return()
endif()
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR "AMBERLODE_DEBIAN installs into /usr (CMAKE_INSTALL_PREFIX is "
                      "${CMAKE_INSTALL_PREFIX}); the package preset sets it")
endif()

set(AMBERLODE_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/cmake/debian)
set(AMBERLODE_PACKAGE_MAINTAINER
    "amberlode maintainers <maintainers@users.noreply.c-seed-322f3ffb.example>"
    CACHE STRING "Maintainer field of the Debian packages")

# The packages' version is the upstream version, project(VERSION), and the Debian revision
# of the changelog's latest entry, which must be for that upstream version.
file(STRINGS ${AMBERLODE_DEBIAN_DIR}/changelog amberlode_changelog_top LIMIT_COUNT 1)
if(NOT amberlode_changelog_top MATCHES "^amberlode \\(([0-9.]+)-([0-9]+)\\) ")
  message(FATAL_ERROR "cmake/debian/changelog: the first line is not "
                      "\"amberlode (UPSTREAM-REVISION) ...\": ${amberlode_changelog_top}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "cmake/debian/changelog: the latest entry is for ${CMAKE_MATCH_1}, "
                      "the project is ${PROJECT_VERSION}; add an entry for it")
endif()
set(AMBERLODE_DEBIAN_REVISION ${CMAKE_MATCH_2})

# changelog.Debian.gz, compressed as dpkg and lintian expect: best compression, and no
# name or time stamp in the header, so that a rebuild gives the same bytes.
find_program(AMBERLODE_GZIP gzip REQUIRED)
mark_as_advanced(AMBERLODE_GZIP)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/debian)
execute_process(
  COMMAND ${AMBERLODE_GZIP} -9n
  INPUT_FILE ${AMBERLODE_DEBIAN_DIR}/changelog
  OUTPUT_FILE ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${AMBERLODE_DEBIAN_DIR}/changelog)

# The shared library's package takes its name from the SONAME (cmake/library.cmake):
# libamberlode.so.0.1 is in libamberlode0.1.
set(AMBERLODE_LIBRARY_PACKAGE libamberlode${AMBERLODE_SOVERSION})

# The shared library's control files: a shlibs entry that asks for this version or later
# of the package (every later release with the same SONAME keeps its ABI), the symbols
# file, and the ldconfig trigger. The symbols file lists every symbol the library exports,
# each with this version as the least that has it; it is written from the library itself
# whenever the library is linked.
file(WRITE ${PROJECT_BINARY_DIR}/debian/library/shlibs
     "libamberlode ${AMBERLODE_SOVERSION} ${AMBERLODE_LIBRARY_PACKAGE} (>= ${PROJECT_VERSION})\n")
file(WRITE ${PROJECT_BINARY_DIR}/debian/library/triggers "activate-noawait ldconfig\n")
add_custom_command(
  TARGET amberlode_shared POST_BUILD
  COMMAND
    ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:amberlode_shared>
    -DSONAME=$<TARGET_SONAME_FILE_NAME:amberlode_shared> -DPACKAGE=${AMBERLODE_LIBRARY_PACKAGE}
    -DVERSION=${PROJECT_VERSION} -DOUTPUT=${PROJECT_BINARY_DIR}/debian/library/symbols -P
    ${AMBERLODE_DEBIAN_DIR}/write_symbols.cmake
  VERBATIM)

# What is settled once every install rule of the project is known, at the end of the
# top-level CMakeLists.txt, wherever the commands and the Python module add theirs. CPack
# is configured in this function's scope: it writes CPackConfig.cmake from there.
set(AMBERLODE_COMPONENTS command library development python)
set(AMBERLODE_PACKAGE_command amberlode)
set(AMBERLODE_PACKAGE_library ${AMBERLODE_LIBRARY_PACKAGE})
set(AMBERLODE_PACKAGE_development libamberlode-dev)
set(AMBERLODE_PACKAGE_python python3-amberlode)

function(amberlode_debian_packages)
  get_cmake_property(installed COMPONENTS)
  foreach(component IN LISTS installed)
    if(NOT component IN_LIST AMBERLODE_COMPONENTS)
      message(FATAL_ERROR "install component '${component}' has no Debian package: give "
                          "every install rule COMPONENT command, library, development or "
                          "python (cmake/packaging.cmake)")
    endif()
  endforeach()
  # A package for each component with files in it: python3-amberlode only when the Python
  # module is built.
  set(components)
  foreach(component IN LISTS AMBERLODE_COMPONENTS)
    if(NOT component IN_LIST installed)
      continue()
    endif()
    list(APPEND components ${component})
    set(package ${AMBERLODE_PACKAGE_${component}})
    string(TOUPPER ${component} upper)
    set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package})
    # Each package carries the copyright file and the changelog, and its lintian overrides.
    install(FILES ${AMBERLODE_DEBIAN_DIR}/copyright
                  ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
    install(FILES ${AMBERLODE_DEBIAN_DIR}/${package}.lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
            RENAME ${package} COMPONENT ${component})
  endforeach()
  set(CPACK_COMPONENTS_ALL ${components})

  # Manual pages are compressed as Debian ships them, whichever rule installed them; this
  # is the last install rule, so it runs after all of them.
  install(CODE "
    file(GLOB pages \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man*/*.[1-9]\")
    foreach(page IN LISTS pages)
      execute_process(COMMAND \"${AMBERLODE_GZIP}\" -9nf \"\${page}\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()"
    COMPONENT command)

  if(python IN_LIST components)
    # The module is built for one version of Python 3.
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    math(EXPR next "${Python3_VERSION_MINOR} + 1")
    set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
        "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}~), python3 (<< ${Python3_VERSION_MAJOR}.${next})")
  endif()
  amberlode_debian_cpack()
endfunction()

macro(amberlode_debian_cpack)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME amberlode)
  set(CPACK_PACKAGE_VENDOR "amberlode developers")
  set(CPACK_PACKAGE_CONTACT ${AMBERLODE_PACKAGE_MAINTAINER})
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${AMBERLODE_DEBIAN_REVISION})
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${AMBERLODE_PACKAGE_MAINTAINER})
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # Dependencies from the files themselves, as dpkg-shlibdeps works them out.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # libamberlode-dev depends on exactly this version of the shared library's package.
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
  set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS library)

  set(CPACK_DEBIAN_COMMAND_PACKAGE_SECTION math)
  # amberlode-verify-certificate is a Python 3 script.
  set(CPACK_DEBIAN_COMMAND_PACKAGE_DEPENDS python3)
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA
      ${PROJECT_BINARY_DIR}/debian/library/shlibs ${PROJECT_BINARY_DIR}/debian/library/symbols
      ${PROJECT_BINARY_DIR}/debian/library/triggers)
  # CPack also gives a package with a shared library maintainer scripts that run ldconfig,
  # which the trigger makes redundant; they are taken out once the packages are made.
  set(CPACK_POST_BUILD_SCRIPTS ${AMBERLODE_DEBIAN_DIR}/drop_ldconfig_scripts.cmake)

  set(amberlode_about
      "amberlode decides, exactly and without sampling, whether a candidate family
of residue classes a (mod n) is a minimal covering system with distinct
moduli: every residue modulo the common period is covered and every class is
essential. Arithmetic is exact in 128 bits; a common period above 100000000
is refused.")
  set(CPACK_DEBIAN_COMMAND_DESCRIPTION
      "exact checker for candidate covering systems
${amberlode_about}

This package holds the commands, each with its manual page: amberlode, which
reads a candidate from a text file and prints a one-line verdict;
amberlode-report, which reports on the candidate as text, JSON or an SVG
picture and writes a certificate of its verdict; amberlode-search, which
finds residues for given moduli whose classes cover the integers, or proves
that none do; and amberlode-verify-certificate, an independent checker of
certificates and of the search's refutations.
It also holds the schema of the JSON report, example candidates from the
literature with their expected verdicts, and the Coq library that the proofs of
amberlode-report --coq are checked with.")
  set(CPACK_DEBIAN_LIBRARY_DESCRIPTION
      "exact checker for candidate covering systems - shared library
${amberlode_about}

This package holds the shared library, for programs that check many
candidates in-process.")
  set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
      "exact checker for candidate covering systems - development files
${amberlode_about}

This package holds what a C++20 program is built with: the headers (the
umbrella amberlode/amberlode.h and the headers of the check, the report, the
certificate and their shared types), the static library, the CMake package
and the pkg-config file.")
  set(CPACK_DEBIAN_PYTHON_DESCRIPTION
      "exact checker for candidate covering systems - Python 3 module
${amberlode_about}

This package holds the module for Python 3.")
  include(CPack)
endmacro()

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL amberlode_debian_packages)
