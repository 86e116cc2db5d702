# add_demo(NAME main.cpp [CODE SOURCES...] [LIBRARIES lib...])
# A demo is an executable whose main() is the host's (hosts/main, or hosts/browser in
# the browser build): it picks the host (scripted, window, terminal or the page) and
# calls the demo's demoMain() on the machine of the process.
# The routines that only the demo uses (CODE) form the library NAME_code, so that tests
# and benchmarks can call them. Every demo is listed in the global property PCSIM_DEMOS.
function(add_demo name)
  pcsim_add_program(${name} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY PCSIM_DEMOS ${name})
endfunction()

# The build of a demo, shared by add_demo and the tests' own programs.
function(pcsim_add_program name)
  cmake_parse_arguments(DEMO "" "" "CODE;LIBRARIES" ${ARGN})
  add_executable(${name} ${DEMO_UNPARSED_ARGUMENTS})
  if(DEMO_CODE)
    add_library(${name}_code STATIC ${DEMO_CODE})
    target_link_libraries(${name}_code PUBLIC ${DEMO_LIBRARIES} pcsim_platform)
    target_link_libraries(${name} PRIVATE ${name}_code)
  endif()
  if(EMSCRIPTEN)
    target_link_libraries(${name} PRIVATE ${DEMO_LIBRARIES} pcsim_browser_main)
    return()
  endif()
  target_link_libraries(${name} PRIVATE ${DEMO_LIBRARIES} pcsim_main)
  # The interactive module is loaded at run time and uses the program's machine,
  # services and headless host parts: all of them linked in whole and exported. It is
  # loaded from the program's folder, or else from the folder it is built in
  # (hosts/main/InteractiveLoader.hpp).
  set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  foreach(library pcsim_machine pcsim_platform pcsim_host_common pcsim_host_files pcsim_recording pcsim_headless)
    set_property(TARGET ${name} PROPERTY LINK_LIBRARY_OVERRIDE_${library} WHOLE_ARCHIVE)
  endforeach()
  add_dependencies(${name} pcsim_interactive_module)
endfunction()
