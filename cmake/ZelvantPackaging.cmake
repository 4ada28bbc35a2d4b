# Installation and packages of the program: a Debian package on Linux (cpack -G DEB), a per-user
# installer on Windows (cpack -G NSIS). Fonts, translations and QML are Qt resources inside the
# executable, so the program file is all that has to be installed besides desktop integration.
include(GNUInstallDirs)

set(ZELVANT_APP_USER_MODEL_ID "com.zelvant.app")  # the toasts' application id (Reminders)

install(TARGETS zelvant RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(WIN32 AND CMAKE_CROSSCOMPILING)
  # windeployqt cannot run on Linux: our own script copies the DLLs the program imports (from the
  # Windows SDK), Qt's plugins, the QML modules its QML imports and fontconfig's settings.
  install(CODE "execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/windows-deploy.py
                  --sdk \"${ZELVANT_SDK_ROOT}\" --qml \"${PROJECT_SOURCE_DIR}/src\"
                  \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zelvant.exe\"
                  COMMAND_ERROR_IS_FATAL ANY)")
elseif(WIN32)
  # Qt's own DLLs, plugins and QML modules next to the program. The other libraries (OpenSSL,
  # Pango, Cairo, ...) are copied by vcpkg's toolchain on install (X_VCPKG_APPLOCAL_DEPS_INSTALL).
  qt_generate_deploy_qml_app_script(TARGET zelvant FILENAME_VARIABLE zelvant_deploy_script
                                    NO_UNSUPPORTED_PLATFORM_ERROR)
  install(SCRIPT ${zelvant_deploy_script})
elseif(UNIX AND NOT APPLE)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/packaging/zelvant.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/images/logo.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME zelvant.svg)
  # Bitmap sizes for menus and docks that do not draw SVG, rendered from the same logo.
  set(ZELVANT_ICON_PNGS)
  foreach(size 48 128 256)
    set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}/zelvant.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}
      COMMAND svg-to-png ${PROJECT_SOURCE_DIR}/assets/images/logo.svg ${png} ${size}
      DEPENDS svg-to-png ${PROJECT_SOURCE_DIR}/assets/images/logo.svg
      COMMENT "Rendering the ${size} px icon" VERBATIM)
    list(APPEND ZELVANT_ICON_PNGS ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(zelvant_icons ALL DEPENDS ${ZELVANT_ICON_PNGS})
endif()

set(CPACK_PACKAGE_NAME "zelvant")
set(CPACK_PACKAGE_VENDOR "Zelvant")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Persian-first, offline-first organiser for freelancers")
set(CPACK_PACKAGE_DESCRIPTION
    "Clients, projects, tasks, tracked time, invoices, incomes, expenses and a personal ledger\nin an encrypted local store, synchronised with the user's account.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Zelvant")
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_STRIP_FILES ON)
set(ZELVANT_PACKAGE_CONTACT "Zelvant maintainers <maintainers@zelvant.invalid>"
    CACHE STRING "The packages' maintainer field")
set(CPACK_PACKAGE_CONTACT "${ZELVANT_PACKAGE_CONTACT}")

# Debian: library dependencies from dpkg-shlibdeps (dpkg-dev); the QML modules and Qt plugins
# are loaded at run time, which shlibdeps cannot see, so they are named here.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "office")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-layouts, qml6-module-qtquick-templates, qml6-module-qtquick-window, qml6-module-qtquick-dialogs, qml6-module-qtquick-shapes, qml6-module-qtqml, qml6-module-qtqml-workerscript, qml6-module-qt-labs-platform, qml6-module-qt-labs-folderlistmodel, qt6-qpa-plugins, libqt6svg6")
# The store's key lives in the Secret Service; a desktop without one gets GNOME's keyring.
# Qt's own texts (the file dialogs' buttons) in the program's language come from Qt's catalogues.
# Emoji in titles: the bundled faces have none, fontconfig falls back to this one.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring, qt6-translations-l10n, fonts-noto-color-emoji")

# Windows: a per-user installer (no elevation; %LOCALAPPDATA%\Programs\Zelvant) from our own
# NSIS template, whose Start-menu shortcut carries the application user model id.
set(CPACK_NSIS_PACKAGE_NAME "Zelvant")
set(CPACK_NSIS_DISPLAY_NAME "Zelvant")
set(CPACK_NSIS_ZELVANT_AUMID "${ZELVANT_APP_USER_MODEL_ID}")
set(CPACK_NSIS_ZELVANT_EXE "${CMAKE_INSTALL_BINDIR}\\zelvant.exe")
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake/packaging)
set(CPACK_MODULE_PATH ${CMAKE_MODULE_PATH})

if(WIN32)
  set(CPACK_GENERATOR NSIS)
else()
  set(CPACK_GENERATOR DEB)
endif()
include(CPack)
