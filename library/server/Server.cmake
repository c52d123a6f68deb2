# libbrisel.so, the in-process server: the Ассемблер object, its class factory, the type library
# Morlax 1.0 in a section of the file, and the four entry points, the only exported symbols.
add_library(brisel_server_objects OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/Assembler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AssemblerDispatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServerExports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TypeLibrary.cpp
)
target_link_libraries(brisel_server_objects PUBLIC brisel_core brisel_strings brisel_interface
  brisel_platform_display brisel_com_server)
set_target_properties(brisel_server_objects PROPERTIES
  POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

# Links a shared server from the objects above and the windows given, exporting what `map` lists.
function(brisel_add_server target map)
  add_library(${target} SHARED ${ARGN})
  target_link_libraries(${target} PRIVATE brisel_server_objects)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON LINK_DEPENDS ${map})
  target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
  # Every symbol resolved at link time, not at load; a sanitizer's runtime comes with the program.
  if(NOT BRISEL_SANITIZE AND NOT BRISEL_SANITIZE_THREAD)
    target_link_options(${target} PRIVATE "LINKER:--no-undefined")
  endif()
endfunction()

# The library links no Qt: its windows are the module libbrisel-windows.so (library/ui), which it
# loads from its own folder. Both lie in one folder in the build tree and when installed.
brisel_add_server(brisel_server ${COM_INPROC_SERVER_MAP} ${CMAKE_CURRENT_LIST_DIR}/LibraryWindows.cpp)
set_target_properties(brisel_server PROPERTIES OUTPUT_NAME brisel)
set_target_properties(brisel_server brisel_windows PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_dependencies(brisel_server brisel_windows)
