# lumora_add_qtest(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>]
#                  [TIMEOUT <seconds>] [XVFB] [GUI_ONLY] [RUN_WITH <wrapper...>])
#
# Builds one Qt Test executable (every test class in SOURCES is run by the shared test
# main, which gives each run a fresh HOME of its own) and registers it with CTest on the
# offscreen platform with a time-out and the given labels. XVFB runs it on the real xcb
# platform under xvfb-run. GUI_ONLY uses the test main without widgets. RUN_WITH starts the
# executable through a wrapper command (for example one that provides a service).

# Time-out of one test executable, in seconds. The slowest suites (tst_sharing, tst_output)
# take up to 20 s in the release run on a busy machine: a minute leaves a margin, and a hang
# costs a minute.
set(LUMORA_TEST_TIMEOUT 60)
# Under the sanitizers the suites run several times slower, and CTest runs them side by side:
# four times the time-out keeps a busy machine from ending a suite that is still working.
if(LUMORA_SANITIZE)
  math(EXPR LUMORA_TEST_TIMEOUT "${LUMORA_TEST_TIMEOUT} * 4")
endif()

function(lumora_add_qtest name)
  cmake_parse_arguments(T "XVFB;GUI_ONLY" "TIMEOUT" "SOURCES;LIBS;LABELS;RUN_WITH" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT ${LUMORA_TEST_TIMEOUT})
  endif()
  if(T_GUI_ONLY)
    set(main lumora_testmain_gui)
  else()
    set(main lumora_testmain)
  endif()
  add_executable(${name} ${T_SOURCES})
  lumora_autogen_follows_sources(${name})
  target_link_libraries(${name} PRIVATE ${main} ${T_LIBS} Qt6::Test)
  if(T_XVFB)
    add_test(NAME ${name}
             COMMAND ${T_RUN_WITH} xvfb-run -a -s "-screen 0 1600x1000x24" $<TARGET_FILE:${name}>)
    set(platform xcb)
  elseif(T_RUN_WITH)
    add_test(NAME ${name} COMMAND ${T_RUN_WITH} $<TARGET_FILE:${name}>)
    set(platform offscreen)
  else()
    add_test(NAME ${name} COMMAND ${name})
    set(platform offscreen)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=${platform};LUMORA_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp;ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1;TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp:ignore_noninstrumented_modules=1:halt_on_error=0")
endfunction()

# lumora_add_folder_tests(<folder> [GUI_ONLY] <libs...>)
#
# The tests of one source folder: tst_*.cpp (with the folder's *.h) form tst_<folder>;
# thr_*.cpp, threaded tests also run under ThreadSanitizer, form tst_<folder>_threads
# (label tsan); win_*.cpp, run on the real window under Xvfb, form tst_<folder>_window
# (label xvfb). GUI_ONLY: the tests run without widget code (QGuiApplication).
function(lumora_add_folder_tests folder)
  cmake_parse_arguments(F "GUI_ONLY" "" "" ${ARGN})
  set(libs ${F_UNPARSED_ARGUMENTS})
  set(gui)
  if(F_GUI_ONLY)
    set(gui GUI_ONLY)
  endif()
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/tst_*.cpp ${dir}/*.h)
  if(sources)
    lumora_add_qtest(tst_${folder} SOURCES ${sources} LIBS ${libs} ${gui})
  endif()
  file(GLOB thread_sources CONFIGURE_DEPENDS ${dir}/thr_*.cpp)
  if(thread_sources)
    lumora_add_qtest(tst_${folder}_threads SOURCES ${thread_sources} LIBS ${libs} LABELS tsan ${gui})
  endif()
  file(GLOB window_sources CONFIGURE_DEPENDS ${dir}/win_*.cpp)
  if(window_sources)
    lumora_add_qtest(tst_${folder}_window SOURCES ${window_sources} LIBS ${libs} LABELS xvfb XVFB)
  endif()
endfunction()

# lumora_add_twice_test(<test>)
#
# Runs the executable of <test> twice at once, in its environment: both runs must pass,
# which holds only while each run keeps its settings and files in a HOME of its own.
function(lumora_add_twice_test name)
  get_test_property(${name} ENVIRONMENT environment)
  add_test(NAME ${name}_twice
           COMMAND sh -c "\"$0\" & first=$!; \"$0\"; second=$?; wait $first && test $second -eq 0"
                   $<TARGET_FILE:${name}>)
  set_tests_properties(${name}_twice PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${LUMORA_TEST_TIMEOUT})
endfunction()
