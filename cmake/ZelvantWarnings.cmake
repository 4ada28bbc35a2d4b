# Our own targets build warning-free; third-party headers come in as system includes.
# GCC 12 reports std::optional<QString> members as maybe-uninitialized at -O2 (a known false
# positive), so that one check stays off.
function(zelvant_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
                         $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
endfunction()
