# What the web build does differently (Debian's emscripten; included by the top-level
# CMakeLists.txt when EMSCRIPTEN is set). The game's code is the same; only how it is compiled
# and linked into the page's module differs.
#
# The game reports errors as C++ exceptions, which emscripten leaves uncatchable unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The page's module (fimbo.js beside fimbo.wasm; the page itself is packaging/web/):
# - ASYNCIFY: the event loop runs as it is; its waits (event_wait_web.cpp) sleep through the
#   browser's timers instead of blocking the page. Only the functions on the stack when it
#   sleeps are made able to stop and resume (ASYNCIFY_ONLY: the game's are in
#   web_sleeping_stack.json, main, TApplication::Run and WaitForEvent); by default every
#   function that may call through a pointer is, with checks around nearly every call, and
#   the module half as large again. A new caller of the wait goes in that list: without it the
#   program would not resume, and the page's tests fail.
# - MODULARIZE: the page creates one fresh instance of the program for every game
#   (createFimbo), so "play again" is a fresh start.
# - EXIT_RUNTIME: leaving main runs the program's exit (SDL_Quit takes its event handlers off
#   the page) and reports the exit code to the page (onExit).
# - FS and ENV for the page: it puts the six pictures in the program's working directory and
#   chooses which element SDL takes the keys from; PressArrowFromPage and CloseWindowFromPage
#   (platform/input/page_input_web.cpp): its touch pad's arrows, and the end of a running game as
#   closing its window gives it.
set(FIMBO_WEB_LINK_OPTIONS
    -sASYNCIFY
    -sASYNCIFY_STACK_SIZE=65536
    -sMODULARIZE=1
    -sEXPORT_NAME=createFimbo
    -sEXIT_RUNTIME=1
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sEXPORTED_RUNTIME_METHODS=FS,ENV)
# The options are the game's (fimbo) alone; it is defined later, so they are set at the end of
# the top-level CMakeLists.txt.
function(fimbo_web_page_module)
  target_link_options(
    fimbo PRIVATE ${FIMBO_WEB_LINK_OPTIONS}
    -sASYNCIFY_ONLY=@${CMAKE_SOURCE_DIR}/cmake/web_sleeping_stack.json
    -sEXPORTED_FUNCTIONS=_main,_PressArrowFromPage,_CloseWindowFromPage)
  set_property(TARGET fimbo APPEND PROPERTY LINK_DEPENDS
                                            ${CMAKE_SOURCE_DIR}/cmake/web_sleeping_stack.json)
  # The page's limits.js (tools/make_page_limits) comes with the game's module.
  add_dependencies(fimbo fimbo_page_limits)

  # The floor of such a page, for scripts/measure-web: the same platform code, no game.
  add_executable(web_floor EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/web_floor.cpp
                                            ${CMAKE_SOURCE_DIR}/platform/screen/window_present_web.cpp
                                            ${CMAKE_SOURCE_DIR}/platform/application/event_wait_web.cpp)
  target_link_libraries(web_floor PRIVATE fimbo_input fimbo_sdl)
  # Its main waits as the game's TApplication::Run does.
  target_link_options(
    web_floor PRIVATE ${FIMBO_WEB_LINK_OPTIONS}
    "-sASYNCIFY_ONLY=[\"main\",\"WaitForEvent(SDL_Event&, int, TInputDevices&, SDL_Window*)\"]")
  fimbo_target_defaults(web_floor)
endfunction()
cmake_language(DEFER CALL fimbo_web_page_module)
