# add_demo(NAME main.cpp [CODE SOURCES...] [LIBRARIES lib...])
# A demo is an executable whose main() is the host's (hosts/launch, or hosts/browser in
# the browser build): it picks the host (scripted, window, terminal or the page) and
# calls the demo's demoMain() on the machine of the process.
# The routines that only the demo uses (CODE) form the library NAME_code, so that tests
# and benchmarks can call them; its main.cpp (demoMain) is the object library NAME_main,
# which the executable links and which a test or benchmark can run in its own process
# with a main() of its own. Every demo is listed in the global property PCSIM_DEMOS.
function(add_demo name)
  pcsim_add_program(${name} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY PCSIM_DEMOS ${name})
endfunction()

# The build of a demo, shared by add_demo and the tests' own programs.
function(pcsim_add_program name)
  cmake_parse_arguments(DEMO "" "" "CODE;LIBRARIES" ${ARGN})
  add_library(${name}_main OBJECT ${DEMO_UNPARSED_ARGUMENTS})
  target_link_libraries(${name}_main PUBLIC ${DEMO_LIBRARIES} pcsim_platform)
  if(DEMO_CODE)
    add_library(${name}_code STATIC ${DEMO_CODE})
    target_link_libraries(${name}_code PUBLIC ${DEMO_LIBRARIES} pcsim_platform)
    target_link_libraries(${name}_main PUBLIC ${name}_code)
  endif()
  add_executable(${name})
  target_link_libraries(${name} PRIVATE ${name}_main)
  if(EMSCRIPTEN)
    target_link_libraries(${name} PRIVATE pcsim_browser_main)
  else()
    target_link_libraries(${name} PRIVATE pcsim_launch)
    # The interactive module is loaded at run time and uses the program's machine (see
    # hosts/interactive/InteractiveModule.hpp): all of it linked in and exported. It is
    # loaded from the program's folder, or else from the folder it is built in
    # (hosts/launch/InteractiveLoader.hpp).
    set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
    set_property(TARGET ${name} PROPERTY LINK_LIBRARY_OVERRIDE_pcsim_machine WHOLE_ARCHIVE)
    add_dependencies(${name} pcsim_interactive_module)
  endif()
endfunction()
