# The Windows installer's script, checked on Linux: CPack fills our NSIS template and makensis
# compiles it, with this Linux build's files standing in for the Windows ones. This catches a
# broken template or a lost per-user setting; it does not run the installer.
#   cmake -DBUILD=<build dir> -DMAKENSIS=<makensis or empty> -P installer_script.cmake
if(NOT MAKENSIS)
  message("skipped: makensis (Debian package nsis) is not installed")
  return()
endif()
set(out ${BUILD}/portability-nsis)
file(REMOVE_RECURSE ${out})
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G NSIS --config ${BUILD}/CPackConfig.cmake -B ${out}
                RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cpack -G NSIS failed:\n${log}")
endif()
file(GLOB installers ${out}/zelvant-*.exe)
file(GLOB_RECURSE scripts ${out}/_CPack_Packages/*/project.nsi)
if(NOT installers OR NOT scripts)
  message(FATAL_ERROR "no installer or no project.nsi under ${out}:\n${log}")
endif()
file(READ "${scripts}" nsi)
string(REGEX REPLACE "(^|\n)[ \t]*;[^\n]*" "\\1" nsi "${nsi}")  # comments may name anything
# The toasts' id on the Start-menu shortcut and in the user's classes; nothing machine-wide.
foreach(want "RequestExecutionLevel user" "!define AUMID \"com.zelvant.app\""
             "InstallDir \"$LOCALAPPDATA\\Programs\\Zelvant\""
             "CreateShortCut \"$SMPROGRAMS\\Zelvant.lnk\"" "Call SetShortcutAppId"
             "Software\\Classes\\AppUserModelId\\${AUMID}" "File /r")
  string(FIND "${nsi}" "${want}" at)
  if(at LESS 0)
    message(FATAL_ERROR "project.nsi lacks: ${want}")
  endif()
endforeach()
foreach(unwanted "HKLM" "RequestExecutionLevel admin" "SetShellVarContext all")
  string(FIND "${nsi}" "${unwanted}" at)
  if(NOT at LESS 0)
    message(FATAL_ERROR "project.nsi has a machine-wide step: ${unwanted}")
  endif()
endforeach()
file(REMOVE_RECURSE ${out})
message("the per-user installer script compiles")
