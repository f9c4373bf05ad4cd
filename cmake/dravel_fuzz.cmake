# dravel_fuzzer(NAME SEEDS dir [SOURCES code...] [DEFINITIONS defs...] [CLANG_SOURCES code...]
#               [CLANG_FLAGS flags...] [CLANG_LIBS libs...] [DRIVER_LIBS targets...] [DEPENDS targets...]
#               [OPTIONS libFuzzer options...] [ENVIRONMENT vars...])
# A fuzz harness NAME.cpp beside the calling CMakeLists.txt, run by ctest over a bounded number of
# inputs from the seed folder. With clang it is a libFuzzer program built outside the g++
# toolchain of the preset (CLANG_SOURCES, CLANG_FLAGS and CLANG_LIBS complete its command line, in
# place of the targets the driver links); without it the
# small driver feeds the seeds and deterministic mutations of them under the preset's own
# sanitizers (linked with DRIVER_LIBS). New inputs go to the build's corpus folder, never into the
# seeds.
find_program(DRAVEL_FUZZ_CXX NAMES clang++ clang++-14)
set(DRAVEL_FUZZ_DRIVER ${PROJECT_SOURCE_DIR}/platform/lua/modules/fuzz/fuzz_driver_main.cpp)

function(dravel_fuzzer name)
  cmake_parse_arguments(PARSE_ARGV 1 FUZZ "" "SEEDS"
    "SOURCES;DEFINITIONS;CLANG_SOURCES;CLANG_FLAGS;CLANG_LIBS;DRIVER_LIBS;DEPENDS;OPTIONS;ENVIRONMENT")
  set(harness ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  set(runs 20000)
  if(DRAVEL_FUZZ_CXX)
    set(program ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name})
    set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
    file(MAKE_DIRECTORY ${corpus})
    list(TRANSFORM FUZZ_DEFINITIONS PREPEND -D OUTPUT_VARIABLE defines)
    add_custom_command(OUTPUT ${program}
      COMMAND ${DRAVEL_FUZZ_CXX} -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined
              -fno-sanitize-recover=undefined ${defines} -I${PROJECT_SOURCE_DIR} ${FUZZ_CLANG_FLAGS}
              -MD -MF ${program}.d ${harness} ${FUZZ_SOURCES} ${FUZZ_CLANG_SOURCES} -o ${program}
              ${FUZZ_CLANG_LIBS}
              -pthread
      DEPENDS ${harness} ${FUZZ_SOURCES} ${FUZZ_CLANG_SOURCES}
      DEPFILE ${program}.d
      COMMENT "libFuzzer harness ${name}"
      VERBATIM)
    add_custom_target(${name} ALL DEPENDS ${program})
    add_test(NAME ${name}
      COMMAND ${program} -runs=${runs} -max_total_time=60 ${FUZZ_OPTIONS}
              -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${name}- ${corpus} ${FUZZ_SEEDS})
    if(FUZZ_ENVIRONMENT)
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "${FUZZ_ENVIRONMENT}")
    endif()
  else()
    add_executable(${name} ${harness} ${FUZZ_SOURCES} ${DRAVEL_FUZZ_DRIVER})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_definitions(${name} PRIVATE ${FUZZ_DEFINITIONS})
    target_link_libraries(${name} PRIVATE ${FUZZ_DRIVER_LIBS})
    add_test(NAME ${name} COMMAND ${name} ${runs} ${FUZZ_SEEDS})
  endif()
  if(FUZZ_DEPENDS)
    add_dependencies(${name} ${FUZZ_DEPENDS})
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()
