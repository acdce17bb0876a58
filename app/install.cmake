# Installing the game for the current user: `cmake --install build` puts the
# executable in a folder of its own under the user's data folder, where it
# may write PMK.ini beside itself and so keep the scores, a launcher on the
# user's PATH, a desktop entry and the icon. `cmake --build build --target
# uninstall` removes exactly that and leaves PMK.ini in place.
include(GNUInstallDirs)

add_executable(make_icon app/make_icon.cpp)
target_link_libraries(make_icon PRIVATE pmk_shapes platform_qt)
set(icon_dir "${CMAKE_BINARY_DIR}/icons")
add_custom_command(
  OUTPUT ${icon_dir}/pmk-32.png ${icon_dir}/pmk-128.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
  COMMAND make_icon 32 ${icon_dir}/pmk-32.png 128 ${icon_dir}/pmk-128.png
  DEPENDS make_icon
  COMMENT "Drawing the icon")
add_custom_target(pmk_icons ALL DEPENDS ${icon_dir}/pmk-32.png
                                        ${icon_dir}/pmk-128.png)

install(TARGETS pmk RUNTIME DESTINATION ${CMAKE_INSTALL_DATADIR}/pmk)
# The launcher and the desktop entry name the installed paths, so they are
# written at install time, when the prefix (also one given with --prefix) is
# known; file(INSTALL) records them in the manifest for uninstalling.
install(CODE "
  set(PMK_GAME_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/pmk\")
  set(PMK_LAUNCHER \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/pmk\")
  configure_file(\"${CMAKE_SOURCE_DIR}/app/pmk-launcher.in\"
                 \"${CMAKE_BINARY_DIR}/install-gen/pmk\" @ONLY)
  configure_file(\"${CMAKE_SOURCE_DIR}/app/pmk.desktop.in\"
                 \"${CMAKE_BINARY_DIR}/install-gen/pmk.desktop\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\"
       TYPE PROGRAM FILES \"${CMAKE_BINARY_DIR}/install-gen/pmk\")
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
       TYPE FILE FILES \"${CMAKE_BINARY_DIR}/install-gen/pmk.desktop\")
")
install(FILES ${icon_dir}/pmk-32.png DESTINATION
              ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps
        RENAME pmk.png)
install(FILES ${icon_dir}/pmk-128.png DESTINATION
              ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps
        RENAME pmk.png)

add_custom_target(
  uninstall
  COMMAND ${CMAKE_COMMAND} -DBINARY_DIR=${CMAKE_BINARY_DIR}
          -P ${CMAKE_SOURCE_DIR}/app/uninstall.cmake
  COMMENT "Uninstalling pmk (PMK.ini stays)")
