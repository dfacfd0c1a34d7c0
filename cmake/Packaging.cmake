# Installation and the Debian package (cpack -G DEB, run by scripts/package.sh).
#
# Installed, the executables go to <prefix>/bin and the program's read-only files
# (patch database, default templates, the manual) to <prefix>/share/quenvar, where
# programFilesFolder() finds them; in the build tree they sit beside the executables.
include(GNUInstallDirs)
set(QV_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(QV_GENERATED_DIR ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${QV_GENERATED_DIR})

install(TARGETS quenvar datashezhi quenvar-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Relocations read-only and bound at start (a link option only: nothing recompiles).
foreach(t quenvar datashezhi quenvar-demo)
  target_link_options(${t} PRIVATE -Wl,-z,relro,-z,now)
endforeach()
install(FILES ${QV_BIN_DIR}/buding.mdb ${QV_RESOURCES} DESTINATION ${CMAKE_INSTALL_DATADIR}/quenvar)

install(FILES ${QV_PACKAGING_DIR}/quenvar.desktop ${QV_PACKAGING_DIR}/quenvar-datashezhi.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${QV_PACKAGING_DIR}/quenvar.metainfo.xml ${QV_GENERATED_DIR}/quenvar.metainfo.xml @ONLY)
install(FILES ${QV_GENERATED_DIR}/quenvar.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Icons: the drawing, and pictures of it at the usual sizes rendered at build time.
install(FILES ${QV_PACKAGING_DIR}/quenvar.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
find_program(QV_RSVG_CONVERT rsvg-convert)
set(QV_ICON_PNGS)
if(QV_RSVG_CONVERT)
  foreach(size 16 22 24 32 48 64 128 256)
    set(png ${QV_GENERATED_DIR}/icons/${size}x${size}/quenvar.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_GENERATED_DIR}/icons/${size}x${size}
      COMMAND ${QV_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${QV_PACKAGING_DIR}/quenvar.svg
      DEPENDS ${QV_PACKAGING_DIR}/quenvar.svg)
    list(APPEND QV_ICON_PNGS ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
else()
  message(STATUS "rsvg-convert not found: the package gets the scalable icon only")
endif()

# Manual pages and the changelog, compressed as Debian wants them (gzip -9n: no
# name or time inside, so the same source gives the same bytes; the source is kept
# for the next build).
set(QV_GZ_FILES)
foreach(page quenvar datashezhi quenvar-demo)
  configure_file(${QV_PACKAGING_DIR}/${page}.1 ${QV_GENERATED_DIR}/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${QV_GENERATED_DIR}/${page}.1.gz
    COMMAND gzip -9nkf ${page}.1
    WORKING_DIRECTORY ${QV_GENERATED_DIR}
    DEPENDS ${QV_GENERATED_DIR}/${page}.1)
  list(APPEND QV_GZ_FILES ${QV_GENERATED_DIR}/${page}.1.gz)
  install(FILES ${QV_GENERATED_DIR}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
configure_file(${QV_PACKAGING_DIR}/changelog.in ${QV_GENERATED_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${QV_GENERATED_DIR}/changelog.gz
  COMMAND gzip -9nkf changelog
  WORKING_DIRECTORY ${QV_GENERATED_DIR}
  DEPENDS ${QV_GENERATED_DIR}/changelog)
list(APPEND QV_GZ_FILES ${QV_GENERATED_DIR}/changelog.gz)
install(FILES ${QV_GENERATED_DIR}/changelog.gz ${QV_PACKAGING_DIR}/copyright
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quenvar)
add_custom_target(packaging_files ALL DEPENDS ${QV_ICON_PNGS} ${QV_GZ_FILES})

# The package: what cpack needs is built by scripts/package.sh, so installing does
# not first build every test and benchmark.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quenvar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quenvar developers")
set(CPACK_PACKAGE_CONTACT "Quenvar developers <dev@quenvar.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shop management for clothing retailers")
# The long description under that synopsis; cpack indents it and marks the empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Counter sales with member cards, wholesale, purchase receipts and returns,
stock per warehouse down to size and colour, barcodes and labels, receipts
and the cash drawer, stock counts, members with points and stored value, SMS
to members, operators and their rights. The windows are in Chinese.

A shop runs on its own SQLite database, or several workstations share one
PostgreSQL database. The package holds the program, its database setup
(datashezhi) and a demo-shop generator (quenvar-demo).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The linked libraries come from dpkg-shlibdeps; what the program loads at run time
# is named here: Qt's database drivers, the spreadsheet writer, Qt's own
# translations and a font with Chinese glyphs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6sql6-sqlite, libqt6sql6-psql, libxlsxwriter4, qt6-translations-l10n, fonts-wqy-microhei | fonts-noto-cjk")
# Backup and restore of a server database use pg_dump and pg_restore.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "postgresql-client")
include(CPack)
