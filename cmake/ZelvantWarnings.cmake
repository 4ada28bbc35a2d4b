# Our own targets build warning-free; third-party headers come in as system includes.
# GCC 12 reports std::optional<QString> members as maybe-uninitialized at -O2 (a known false
# positive), so that one check stays off.
# MSVC: /utf-8 because the sources hold Persian text that the ANSI code page would garble;
# warnings are not errors there until a Windows build has been made clean.
function(zelvant_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /utf-8 /permissive- /Zc:__cplusplus)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
                           $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  endif()
endfunction()
