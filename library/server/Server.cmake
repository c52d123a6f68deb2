# libbrisel.so, the in-process server: the Ассемблер object, its class factory, the type library
# Morlax 1.0 in a section of the file, and the four entry points, the only exported symbols.
add_library(brisel_server_objects OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/Assembler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AssemblerDispatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServerExports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TypeLibrary.cpp
)
target_link_libraries(brisel_server_objects PUBLIC brisel_core brisel_strings brisel_interface
  brisel_com_server)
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
  if(NOT BRISEL_SANITIZE)
    target_link_options(${target} PRIVATE "LINKER:--no-undefined")
  endif()
endfunction()

if(TARGET brisel_ui)
  brisel_add_server(brisel_server ${COM_INPROC_SERVER_MAP})
  target_link_libraries(brisel_server PRIVATE brisel_ui)
else()
  brisel_add_server(brisel_server ${COM_INPROC_SERVER_MAP}
    ${CMAKE_CURRENT_LIST_DIR}/NoLibraryWindows.cpp)
endif()
set_target_properties(brisel_server PROPERTIES OUTPUT_NAME brisel)
