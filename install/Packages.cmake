# Debian packages of the install components (scripts/package makes them): dependencies come from
# dpkg-shlibdeps, so that Qt's libraries appear in Depends with the versions this build needs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brisel)
set(CPACK_PACKAGE_VENDOR "Brisel developers")
set(CPACK_PACKAGE_CONTACT "Brisel developers <brisel@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A shlibs file for the package that holds the runtime, so that clients depend on it.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# The COM runtime lies in the library package, not yet installed while the others are made.
get_target_property(BRISEL_COM_DIR brisel_com BINARY_DIR)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${BRISEL_COM_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL command library sample dev)
set(CPACK_COMPONENTS_GROUPING IGNORE)

set(CPACK_DEBIAN_COMMAND_PACKAGE_NAME brisel)
set(CPACK_DEBIAN_COMMAND_PACKAGE_SECTION devel)
set(CPACK_COMPONENT_COMMAND_DESCRIPTION
  "assembler for 16-bit x86 real-mode programs: the command\n\
The brisel command assembles sources into DOS .com programs, with listings and make rules,\n\
for terminals, scripts and build systems.")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libbrisel)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION
  "assembler for 16-bit x86 real-mode programs: the COM library\n\
The in-process COM server with the class Morlax.Ассемблер, its progress and result windows,\n\
the COM runtime that its clients share and regsvr. Registered for every user when installed.")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SUGGESTS dosbox)
# The windows ask for Tahoma, Courier New, Arial and Times New Roman; fontconfig stands these in.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_RECOMMENDS "fonts-liberation, fonts-dejavu-core")
configure_file(debian/postinst.in debian/postinst @ONLY)
configure_file(debian/prerm.in debian/prerm @ONLY)
file(COPY_FILE debian/triggers ${CMAKE_CURRENT_BINARY_DIR}/debian/triggers)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA
  ${CMAKE_CURRENT_BINARY_DIR}/debian/postinst ${CMAKE_CURRENT_BINARY_DIR}/debian/prerm
  ${CMAKE_CURRENT_BINARY_DIR}/debian/triggers)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_SAMPLE_PACKAGE_NAME brisel-sample)
set(CPACK_DEBIAN_SAMPLE_PACKAGE_SECTION devel)
set(CPACK_COMPONENT_SAMPLE_DEPENDS library)
set(CPACK_DEBIAN_SAMPLE_PACKAGE_SUGGESTS dosbox)
set(CPACK_DEBIAN_SAMPLE_PACKAGE_RECOMMENDS "fonts-liberation")
set(CPACK_COMPONENT_SAMPLE_DESCRIPTION
  "assembler for 16-bit x86 real-mode programs: the editor\n\
A window with a sample program that compiles it with the library into Hello.com and starts\n\
it in DOSBox.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libbrisel-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DEPENDS library)
set(CPACK_DEBIAN_DEV_PACKAGE_SUGGESTS "python3, pkgconf")
set(CPACK_COMPONENT_DEV_DESCRIPTION
  "assembler for 16-bit x86 real-mode programs: development kit\n\
Headers of the _Ассемблер interface and of the client side of the COM runtime, a CMake package\n\
(find_package(Brisel)), a pkg-config file, and the Python module brisel_com, which calls COM\n\
objects by member name through IDispatch.")

include(CPack)
