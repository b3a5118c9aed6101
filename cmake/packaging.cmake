# The manual page, the documentation with the example candidates, and the Debian package
# of everything installed:
#   cmake --build --preset release --target package   ->  build/release/amberlode_*.deb

install(FILES ${PROJECT_SOURCE_DIR}/doc/amberlode.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/doc/amberlode-report.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT command)
# The schema of amberlode-report --json, named in its manual page.
install(FILES ${PROJECT_SOURCE_DIR}/doc/report-schema.json DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT command)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The candidates keep their paths below the documentation folder, so that
# examples/expected.tsv can be checked from there as from the source tree.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        FILES_MATCHING PATTERN "*.txt" PATTERN "expected.tsv" PATTERN "README.md"
        PATTERN "library" EXCLUDE)

set(AMBERLODE_PACKAGE_MAINTAINER
    "amberlode maintainers <maintainers@users.noreply.c-seed-322f3ffb.example>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME amberlode)
set(CPACK_PACKAGE_VENDOR "amberlode developers")
set(CPACK_PACKAGE_CONTACT ${AMBERLODE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "exact checker for candidate covering systems")
set(CPACK_PACKAGE_DESCRIPTION
    "amberlode reads a candidate family of residue classes a (mod n) from a
text file and decides, exactly and without sampling, whether it is a minimal
covering system with distinct moduli: every residue modulo the common period
is covered and every class is essential. It prints a one-line verdict and
exits 0 (pass), 1 (fail, with the reason) or 101 (no verdict). Arithmetic is
exact in 128 bits; a common period above 100000000 is refused.

The package also holds the checker as a C++ library with its header, CMake
package and pkg-config file, the manual page, and example candidates from the
literature with their expected verdicts.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${AMBERLODE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The release command is linked statically and needs nothing at run time; the shared
# library needs the C and C++ runtimes. dpkg-shlibdeps works that out from the files
# themselves when it is there (it needs file(1) too); otherwise the list is written out.
find_program(AMBERLODE_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(AMBERLODE_FILE file)
mark_as_advanced(AMBERLODE_DPKG_SHLIBDEPS AMBERLODE_FILE)
if(AMBERLODE_DPKG_SHLIBDEPS AND AMBERLODE_FILE)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # A shlibs file and the ldconfig trigger for the shared library.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
elseif(TARGET amberlode_shared)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
endif()

include(CPack)
