# The game's message catalogs: po/<language>.po for every language named in
# po/LINGUAS, compiled by msgfmt into the build tree's locale/<language>/
# LC_MESSAGES/pmk.mo, where the game run from the build tree finds them (the
# Windows build carries the same files inside pmk.exe). Adding a language
# is adding its .po file and its name to po/LINGUAS; no code changes.
#
# Targets: pmk_catalogs (built with everything), pot (writes po/pmk.pot
# from the sources again with xgettext), update-po (merges the new
# po/pmk.pot into every po/<language>.po with msgmerge).
set(PMK_PO_DIR ${PROJECT_SOURCE_DIR}/po)
set(PMK_LOCALE_BUILD_DIR ${CMAKE_BINARY_DIR}/locale)
# The sources xgettext reads: the one table of the player's texts.
set(PMK_TEXT_SOURCES core/texts.cpp)

file(STRINGS ${PMK_PO_DIR}/LINGUAS PMK_LANGUAGES REGEX "^[^#]")
string(REGEX REPLACE "[ \t]+" ";" PMK_LANGUAGES "${PMK_LANGUAGES}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PMK_PO_DIR}/LINGUAS)

find_program(PMK_MSGFMT msgfmt)
find_program(PMK_XGETTEXT xgettext)
find_program(PMK_MSGMERGE msgmerge)
set(PMK_CATALOG_FILES)
if(NOT PMK_MSGFMT)
  message(WARNING "msgfmt not found (Debian package gettext): the game is "
                  "built without its catalogs and shows its texts in "
                  "Japanese only")
else()
  foreach(language IN LISTS PMK_LANGUAGES)
    set(mo ${PMK_LOCALE_BUILD_DIR}/${language}/LC_MESSAGES/pmk.mo)
    add_custom_command(
      OUTPUT ${mo}
      COMMAND ${CMAKE_COMMAND} -E make_directory
              ${PMK_LOCALE_BUILD_DIR}/${language}/LC_MESSAGES
      COMMAND ${PMK_MSGFMT} --check -o ${mo} ${PMK_PO_DIR}/${language}.po
      DEPENDS ${PMK_PO_DIR}/${language}.po
      COMMENT "Compiling the ${language} catalog")
    list(APPEND PMK_CATALOG_FILES ${mo})
  endforeach()
endif()
add_custom_target(pmk_catalogs ALL DEPENDS ${PMK_CATALOG_FILES})

# xgettext's arguments, shared with the test that keeps po/pmk.pot current.
set(PMK_XGETTEXT_ARGS --from-code=UTF-8 --language=C++ --keyword=
    --keyword=N_ --keyword=NP_:1,2 --add-comments=TRANSLATORS:
    --add-location=file --no-wrap --package-name=pmk
    --package-version=${PROJECT_VERSION} --copyright-holder=
    --msgid-bugs-address=)
if(PMK_XGETTEXT)
  # The template without its creation date, so that it changes only when a
  # text does.
  add_custom_target(pot
    COMMAND ${PMK_XGETTEXT} ${PMK_XGETTEXT_ARGS}
            --output=${PMK_PO_DIR}/pmk.pot ${PMK_TEXT_SOURCES}
    COMMAND sed -i -e "/^\"POT-Creation-Date:/d" ${PMK_PO_DIR}/pmk.pot
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    VERBATIM
    COMMENT "Writing po/pmk.pot")
endif()
if(PMK_MSGMERGE)
  set(merges)
  foreach(language IN LISTS PMK_LANGUAGES)
    list(APPEND merges COMMAND ${PMK_MSGMERGE} --quiet --update --backup=none
         --no-wrap ${PMK_PO_DIR}/${language}.po ${PMK_PO_DIR}/pmk.pot)
  endforeach()
  add_custom_target(update-po ${merges} COMMENT "Merging po/pmk.pot")
endif()
