# Debian packages of the install components (scripts/package makes them): dependencies come from
# dpkg-shlibdeps, so that Qt's libraries appear in Depends with the versions this build needs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brisel)
set(CPACK_PACKAGE_VENDOR "Brisel developers")
set(BRISEL_PACKAGE_MAINTAINER "Brisel developers <brisel@localhost>" CACHE STRING
  "Maintainer field of the Debian packages")
set(CPACK_PACKAGE_CONTACT ${BRISEL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A shlibs file for the package that holds the runtime, so that clients depend on it.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# The COM runtime lies in the library package, not yet installed while the others are made.
get_target_property(BRISEL_COM_DIR brisel_com BINARY_DIR)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${BRISEL_COM_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL command runtime library sample dev)
set(CPACK_COMPONENTS_GROUPING IGNORE)

set(CPACK_DEBIAN_COMMAND_PACKAGE_NAME brisel)
set(CPACK_DEBIAN_COMMAND_PACKAGE_SECTION devel)
set(CPACK_COMPONENT_COMMAND_DESCRIPTION
  "assembler for 16-bit x86 real-mode programs: the command\n\
The brisel command assembles sources into DOS .com programs, with listings\n\
and make rules, for terminals, scripts and build systems.")

# The shared library is a package of its own, named by its soname, as clients depend on it alone.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libbrisel-com1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/debian/triggers)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "assembler for 16-bit x86 real-mode programs: COM runtime\n\
The small component object runtime that the Brisel library, its host and its\n\
clients share: strings, variants, the registry of in-process servers,\n\
activation and type libraries.")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libbrisel)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION
  "assembler for 16-bit x86 real-mode programs: the COM library\n\
The in-process COM server with the class Morlax.Ассемблер, its progress and\n\
result windows, and regsvr. The library is registered for every user when it\n\
is installed.")
set(CPACK_COMPONENT_LIBRARY_DEPENDS runtime)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SUGGESTS dosbox)
# The windows ask for Tahoma, Courier New, Arial and Times New Roman; fontconfig stands these in.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_RECOMMENDS "fonts-liberation, fonts-dejavu-core")
configure_file(debian/postinst.in debian/postinst @ONLY)
configure_file(debian/prerm.in debian/prerm @ONLY)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA
  ${CMAKE_CURRENT_BINARY_DIR}/debian/postinst ${CMAKE_CURRENT_BINARY_DIR}/debian/prerm)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_SAMPLE_PACKAGE_NAME brisel-sample)
set(CPACK_DEBIAN_SAMPLE_PACKAGE_SECTION devel)
set(CPACK_COMPONENT_SAMPLE_DEPENDS library runtime)
set(CPACK_DEBIAN_SAMPLE_PACKAGE_SUGGESTS dosbox)
set(CPACK_DEBIAN_SAMPLE_PACKAGE_RECOMMENDS "fonts-liberation")
set(CPACK_COMPONENT_SAMPLE_DESCRIPTION
  "assembler for 16-bit x86 real-mode programs: the editor\n\
A window with a sample program that compiles it with the library into\n\
Hello.com and starts it in DOSBox.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libbrisel-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DEPENDS runtime library)
set(CPACK_DEBIAN_DEV_PACKAGE_SUGGESTS "python3, pkgconf")
set(CPACK_COMPONENT_DEV_DESCRIPTION
  "assembler for 16-bit x86 real-mode programs: development kit\n\
Headers of the _Ассемблер interface and of the client side of the COM\n\
runtime, a CMake package (find_package(Brisel)), a pkg-config file, and the\n\
Python module brisel_com, which calls COM objects by member name through\n\
IDispatch.")

# Each package's changelog.Debian.gz, in the package only (cmake --install leaves it out).
string(TIMESTAMP BRISEL_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
foreach(component command runtime library sample dev)
  string(TOUPPER ${component} upper)
  set(BRISEL_PACKAGE ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  set(changelog ${CMAKE_CURRENT_BINARY_DIR}/debian/${BRISEL_PACKAGE}/changelog.Debian)
  configure_file(debian/changelog.in ${changelog} @ONLY)
  add_custom_command(OUTPUT ${changelog}.gz COMMAND sh -c "gzip -9n -c '${changelog}' > '${changelog}.gz'"
    DEPENDS ${changelog} VERBATIM)
  add_custom_target(brisel_changelog_${component} ALL DEPENDS ${changelog}.gz)
  install(FILES ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}/../${BRISEL_PACKAGE}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

include(CPack)
