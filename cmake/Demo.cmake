# add_demo(NAME main.cpp [CODE SOURCES...] [LIBRARIES lib...])
# A demo is an executable whose main() is the host's (hosts/launch): it picks the host
# (scripted, window or terminal) and calls the demo's demoMain() on the machine of the
# process. In the browser build every demo is in the site's one runtime instead
# (pcsim_add_browser_runtime below), whose main() (hosts/browser) runs the demo that the
# page names on the page's host.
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
  if(EMSCRIPTEN)
    # Its demoMain named for it, NAMEDemoMain, so that every demo's stands beside the
    # others' in the one runtime.
    string(MAKE_C_IDENTIFIER ${name} entry)
    target_compile_definitions(${name}_main PRIVATE demoMain=${entry}DemoMain)
  else()
    add_executable(${name})
    target_link_libraries(${name} PRIVATE ${name}_main pcsim_launch)
    # The interactive module is loaded at run time and uses the program's machine (see
    # hosts/interactive/InteractiveModule.hpp): all of it linked in and exported. It is
    # loaded from the program's folder, or else from the folder it is built in
    # (hosts/launch/InteractiveLoader.hpp).
    set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
    set_property(TARGET ${name} PROPERTY LINK_LIBRARY_OVERRIDE_pcsim_machine WHOLE_ARCHIVE)
    add_dependencies(${name} pcsim_interactive_module)
  endif()
endfunction()

# The browser build's one runtime, bin/pcsim.js and bin/pcsim.wasm: the machine, the
# page's host and every demo of PCSIM_DEMOS (their NAME_main and what they link), with
# the table of their entries by name (hosts/browser/BrowserDemos.cpp.in).
function(pcsim_add_browser_runtime)
  get_property(demos GLOBAL PROPERTY PCSIM_DEMOS)
  set(PCSIM_DEMO_DECLARATIONS "")
  set(PCSIM_DEMO_ENTRIES "")
  foreach(demo ${demos})
    string(MAKE_C_IDENTIFIER ${demo} entry)
    string(APPEND PCSIM_DEMO_DECLARATIONS "int ${entry}DemoMain(int argc, char* argv[]);\n")
    string(APPEND PCSIM_DEMO_ENTRIES "    {\"${demo}\", ${entry}DemoMain},\n")
  endforeach()
  configure_file(${PROJECT_SOURCE_DIR}/hosts/browser/BrowserDemos.cpp.in ${CMAKE_BINARY_DIR}/BrowserDemos.cpp @ONLY)
  add_executable(pcsim_runtime ${CMAKE_BINARY_DIR}/BrowserDemos.cpp)
  set_target_properties(pcsim_runtime PROPERTIES OUTPUT_NAME pcsim)
  target_link_libraries(pcsim_runtime PRIVATE pcsim_browser_main)
  foreach(demo ${demos})
    target_link_libraries(pcsim_runtime PRIVATE ${demo}_main)
  endforeach()
endfunction()
