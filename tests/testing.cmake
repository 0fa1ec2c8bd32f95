# How every test runs, for the tests registered in tests/ and bench/ and for
# the install tests in cmake/Install.cmake: included once, from the top.
include(GoogleTest)

# The test runner, never the game, picks SDL's headless drivers.
set(HEADLESS_ENV "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
# Nothing a test runs may reach the real home: the game keeps progress and
# settings there. Tests that keep them use folders of their own.
set(TEST_HOME ${CMAKE_BINARY_DIR}/test-home)
list(APPEND HEADLESS_ENV "HOME=${TEST_HOME}" "XDG_DATA_HOME=${TEST_HOME}/data"
    "XDG_CONFIG_HOME=${TEST_HOME}/config" "XDG_STATE_HOME=${TEST_HOME}/state"
    "XDG_CACHE_HOME=${TEST_HOME}/cache")
if(DUSKLICK_SANITIZE)
    list(APPEND HEADLESS_ENV
        "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()

# dusklick_test(NAME [SLOW] [HEADLESS] COMMAND ... [PROPERTIES ...])
#
# A test that runs in the build tree, where the game finds its assets/.
# SLOW: it takes minutes, and `ctest -LE slow` (the quick run) leaves it out.
# HEADLESS: SDL's dummy drivers and the test home above. PROPERTIES go to
# set_tests_properties as they are.
function(dusklick_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "SLOW;HEADLESS" "" "COMMAND;PROPERTIES")
    add_test(NAME ${name} COMMAND ${arg_COMMAND} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    if(arg_PROPERTIES)
        set_tests_properties(${name} PROPERTIES ${arg_PROPERTIES})
    endif()
    if(arg_HEADLESS)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${HEADLESS_ENV}")
    endif()
    if(arg_SLOW)
        set_property(TEST ${name} APPEND PROPERTY LABELS slow)
    endif()
endfunction()

# dusklick_gtest_cases(TARGET)
#
# One CTest test per GoogleTest case of TARGET, each in its own process, so
# that every case starts from a clean SDL; headless, in the build tree.
function(dusklick_gtest_cases target)
    gtest_add_tests(TARGET ${target}
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
        TEST_LIST cases)
    set_tests_properties(${cases} PROPERTIES ENVIRONMENT "${HEADLESS_ENV}" TIMEOUT 120)
endfunction()
