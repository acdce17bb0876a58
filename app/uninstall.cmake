# Removes exactly the files `cmake --install` listed in its manifest, then the
# game's own folder if nothing else is left in it: PMK.ini, the scores, keeps
# it in place.
set(manifest "${BINARY_DIR}/install_manifest.txt")
if(NOT EXISTS "${manifest}")
  message(FATAL_ERROR "Nothing to uninstall: ${manifest} is missing")
endif()
file(STRINGS "${manifest}" files)
foreach(f IN LISTS files)
  set(path "$ENV{DESTDIR}${f}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing ${path}")
    file(REMOVE "${path}")
  endif()
  # The executable's folder is the game's own (…/share/pmk).
  get_filename_component(dir "${path}" DIRECTORY)
  get_filename_component(dirname "${dir}" NAME)
  if(dirname STREQUAL "pmk" AND IS_DIRECTORY "${dir}")
    file(GLOB left "${dir}/*" "${dir}/.*")
    if(NOT left)
      file(REMOVE "${dir}")
    endif()
  endif()
endforeach()
