# A build to publish (FIMBO_RELEASE: the release preset, scripts/build-deb, build-windows and
# build-web): what it writes names no folder of the machine that built it, and the programs
# carry the protections each platform's compiler gives at no cost to the game.

# The source tree's paths as relative ones, the build folder's as "build/" (it may lie inside
# the source tree: the later, longer prefix is the one that applies there). __FILE__ in the
# libraries' assertions and the debugging information name no folder of this machine.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
                    -ffile-prefix-map=${CMAKE_BINARY_DIR}/=build/)

if(WIN32)
  # Address-space randomisation (high-entropy, 64-bit) and non-executable data, asked for
  # rather than left to the linker's defaults; the stack protector, as the Linux build has it
  # (libssp, linked in). mingw-w64's GCC has no control-flow guard.
  add_compile_options(-fstack-protector-strong)
  add_link_options(-fstack-protector-strong -Wl,--dynamicbase,--high-entropy-va,--nxcompat)
elseif(NOT EMSCRIPTEN)
  # Beyond what Debian's flags give (dpkg-buildflags: PIE, the stack protector, fortify, full
  # RELRO): stack-clash probes and control-flow protection (CET's IBT and shadow stack).
  add_compile_options(-fstack-clash-protection -fcf-protection)
endif()
