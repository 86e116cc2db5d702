# add_demo(NAME SOURCES... [LIBRARIES lib...])
# A demo is an executable whose main() is the platform's: it builds the emulated PC,
# picks the host (scripted, window or terminal) and calls the demo's demoMain().
function(add_demo name)
  cmake_parse_arguments(DEMO "" "" "LIBRARIES" ${ARGN})
  add_executable(${name} ${DEMO_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${DEMO_LIBRARIES} platform_main)
endfunction()
