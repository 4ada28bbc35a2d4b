# Cross-build for Windows x64 with mingw-w64 against the project's Windows SDK. The SDK is
# unpacked once into a cache folder outside the clone (scripts/windows-sdk.sh), then the SDK's
# own toolchain file takes over. try_compile() re-reads this file: the root comes back through
# the environment the SDK's file sets.
if(NOT ZELVANT_SDK_ROOT AND "$ENV{ZELVANT_SDK_ROOT}" STREQUAL "")
  execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../../scripts/windows-sdk.sh
                  OUTPUT_VARIABLE zelvant_sdk_cache OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE zelvant_sdk_rc)
  if(NOT zelvant_sdk_rc EQUAL 0)
    message(FATAL_ERROR "scripts/windows-sdk.sh could not provide the Windows SDK")
  endif()
  set(ZELVANT_SDK_ROOT "${zelvant_sdk_cache}/zelvant-mingw-sdk")
endif()
if(NOT ZELVANT_SDK_ROOT)
  set(ZELVANT_SDK_ROOT "$ENV{ZELVANT_SDK_ROOT}")
endif()
include(${ZELVANT_SDK_ROOT}/mingw-w64.cmake)
