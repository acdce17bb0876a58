# Installing the game: `cmake --install build` puts the executable in a
# folder of its own under libexec, a launcher on the PATH, a desktop entry,
# the icon at the icon theme's sizes, an AppStream metainfo file and a man
# page, under CMAKE_INSTALL_PREFIX (CMake's default, /usr/local, unless
# --prefix says otherwise). An installed game keeps each player's scores in
# their own data folder, which its launcher names (see pmk-launcher.in).
# `cmake --build build --target uninstall` removes what was installed and
# the folders that the install made, when they are empty.
include(GNUInstallDirs)

add_executable(make_icon app/make_icon.cpp)
target_link_libraries(make_icon PRIVATE pmk_shapes platform_qt)
set(icon_dir "${CMAKE_BINARY_DIR}/icons")
set(PMK_ICON_SIZES 16 24 32 48 64 128 256)
# The AppStream id: the project's mail domain, users.noreply.c-seed-a91469f0
# .example (under .example, which is reserved and belongs to no one),
# reversed, its hyphens made underscores as AppStream asks, and the game.
set(PMK_APPSTREAM_ID example.c_seed_a91469f0.noreply.users.pmk)
set(icon_args)
set(icon_files)
foreach(size IN LISTS PMK_ICON_SIZES)
  list(APPEND icon_args ${size} ${icon_dir}/pmk-${size}.png)
  list(APPEND icon_files ${icon_dir}/pmk-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${icon_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
  COMMAND make_icon ${icon_args}
  DEPENDS make_icon
  COMMENT "Drawing the icons")
# The man page, compressed as installed man pages are.
set(man_page ${CMAKE_BINARY_DIR}/man/pmk.6.gz)
add_custom_command(
  OUTPUT ${man_page}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/app/pmk.6 > ${man_page}
  DEPENDS ${CMAKE_SOURCE_DIR}/app/pmk.6
  COMMENT "Compressing the man page")
add_custom_target(pmk_icons ALL DEPENDS ${icon_files} ${man_page})
# pmk.exe's icon file is kept in the tree (the cross build cannot run this
# tool); `cmake --build build --target pmk_ico` draws it again, and a test
# checks that it is what the pixel grid gives.
add_custom_target(pmk_ico
  COMMAND make_icon 16,32,48,256 ${CMAKE_SOURCE_DIR}/app/pmk.ico
  COMMENT "Drawing app/pmk.ico")
if(PMK_WITH_TESTS)
  add_test(NAME pmk_ico_is_current
           COMMAND bash -c "set -e; t=$(mktemp --suffix=.ico)
             trap 'rm -f $t' EXIT
             '$<TARGET_FILE:make_icon>' 16,32,48,256 $t
             cmp $t '${CMAKE_SOURCE_DIR}/app/pmk.ico'")
  set_tests_properties(pmk_ico_is_current PROPERTIES LABELS unit)
endif()

# The folder of the launcher, relative to the prefix: bin, or games for the
# Debian package (given to the install script as -DPMK_LAUNCHER_DIR=games).
set(launcher_dir "\${PMK_LAUNCHER_DIR}")
set(game_dir "${CMAKE_INSTALL_LIBEXECDIR}/pmk")

# The catalogs where gettext looks for them, share/locale/<language>/
# LC_MESSAGES/pmk.mo; the installed game finds them from its own folder.
set(locale_dirs)
foreach(mo IN LISTS PMK_CATALOG_FILES)
  get_filename_component(dir ${mo} DIRECTORY)
  get_filename_component(dir ${dir} DIRECTORY)
  get_filename_component(language ${dir} NAME)
  string(APPEND locale_dirs
         " \"${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES\"")
endforeach()

# Before anything is installed: the folders this install is about to make,
# so that uninstalling removes them again (when they are empty then).
install(CODE "
  if(NOT DEFINED PMK_LAUNCHER_DIR)
    set(PMK_LAUNCHER_DIR \"${CMAKE_INSTALL_BINDIR}\")
  endif()
  set(made)
  foreach(dir \"${game_dir}\" \"\${PMK_LAUNCHER_DIR}\"
              \"${CMAKE_INSTALL_DATADIR}/applications\"
              \"${CMAKE_INSTALL_DATADIR}/metainfo\"
              \"${CMAKE_INSTALL_MANDIR}/man6\"
              \"${CMAKE_INSTALL_DATADIR}/icons/hicolor/16x16/apps\"
              \"${CMAKE_INSTALL_DATADIR}/icons/hicolor/24x24/apps\"
              \"${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps\"
              \"${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps\"
              \"${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps\"
              \"${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps\"
              \"${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps\"
              ${locale_dirs})
    set(path \"\${CMAKE_INSTALL_PREFIX}/\${dir}\")
    # Every folder on the way that is not there yet, deepest first.
    while(NOT IS_DIRECTORY \"\$ENV{DESTDIR}\${path}\")
      list(APPEND made \"\${path}\")
      get_filename_component(path \"\${path}\" DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES made)
  file(WRITE \"${CMAKE_BINARY_DIR}/install_folders.txt\" \"\")
  foreach(dir IN LISTS made)
    file(APPEND \"${CMAKE_BINARY_DIR}/install_folders.txt\" \"\${dir}\\n\")
  endforeach()
")

install(TARGETS pmk RUNTIME DESTINATION ${game_dir})
foreach(mo IN LISTS PMK_CATALOG_FILES)
  get_filename_component(dir ${mo} DIRECTORY)
  get_filename_component(dir ${dir} DIRECTORY)
  get_filename_component(language ${dir} NAME)
  install(FILES ${mo}
          DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
endforeach()
# The launcher and the desktop entry name the installed paths, so they are
# written at install time, when the prefix (also one given with --prefix) is
# known; file(INSTALL) records them in the manifest for uninstalling.
install(CODE "
  set(PMK_GAME_DIR \"\${CMAKE_INSTALL_PREFIX}/${game_dir}\")
  set(PMK_LAUNCHER \"\${CMAKE_INSTALL_PREFIX}/\${PMK_LAUNCHER_DIR}/pmk\")
  configure_file(\"${CMAKE_SOURCE_DIR}/app/pmk-launcher.in\"
                 \"${CMAKE_BINARY_DIR}/install-gen/pmk\" @ONLY)
  configure_file(\"${CMAKE_SOURCE_DIR}/app/pmk.desktop.in\"
                 \"${CMAKE_BINARY_DIR}/install-gen/pmk.desktop\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/\${PMK_LAUNCHER_DIR}\"
       TYPE PROGRAM FILES \"${CMAKE_BINARY_DIR}/install-gen/pmk\")
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
       TYPE FILE FILES \"${CMAKE_BINARY_DIR}/install-gen/pmk.desktop\")
")
foreach(size IN LISTS PMK_ICON_SIZES)
  install(FILES ${icon_dir}/pmk-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME pmk.png)
endforeach()
configure_file(app/pmk.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/install-gen/pmk.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/install-gen/pmk.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        RENAME ${PMK_APPSTREAM_ID}.metainfo.xml)
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

add_custom_target(
  uninstall
  COMMAND ${CMAKE_COMMAND} -DBINARY_DIR=${CMAKE_BINARY_DIR}
          -P ${CMAKE_SOURCE_DIR}/app/uninstall.cmake
  COMMENT "Uninstalling pmk (the players' scores stay)")

# The Debian package, built with the Debian tools from this build's install.
add_custom_target(
  deb
  COMMAND bash ${CMAKE_SOURCE_DIR}/app/package-deb.sh ${CMAKE_BINARY_DIR}
          ${PROJECT_VERSION} ${CMAKE_SOURCE_DIR}
  DEPENDS pmk pmk_icons pmk_catalogs
  COMMENT "Building the Debian package")
