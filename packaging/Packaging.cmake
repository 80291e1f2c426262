# Installation and the two Debian packages (cpack -G DEB in the build folder):
#   telmora         the client, its installation settings, icon and menu entry
#   telmora-server  the reference server, its systemd unit, default options, system user and data folder
include(GNUInstallDirs)

foreach(_program telmora telmora-server)
  target_compile_definitions(${_program} PRIVATE TELMORA_VERSION="${PROJECT_VERSION}")
endforeach()

set(_pkg ${CMAKE_CURRENT_LIST_DIR})
set(_gen ${CMAKE_BINARY_DIR}/packaging)

# The client reads telmora.conf beside its program: the program lives in /usr/lib/telmora, the file
# in /etc/telmora (a conffile), a link joins them.
install(TARGETS telmora RUNTIME DESTINATION lib/telmora COMPONENT client)
install(FILES ${PROJECT_SOURCE_DIR}/app/telmora.conf DESTINATION /etc/telmora COMPONENT client)
file(MAKE_DIRECTORY ${_gen}/links)
file(CREATE_LINK /etc/telmora/telmora.conf ${_gen}/links/telmora.conf SYMBOLIC)
file(CREATE_LINK ../lib/telmora/telmora ${_gen}/links/telmora SYMBOLIC)
install(FILES ${_gen}/links/telmora.conf DESTINATION lib/telmora COMPONENT client)
install(PROGRAMS ${_gen}/links/telmora DESTINATION bin COMPONENT client)
install(FILES ${_pkg}/telmora.desktop DESTINATION share/applications COMPONENT client)
install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/logo.svg DESTINATION share/icons/hicolor/scalable/apps
        RENAME telmora.svg COMPONENT client)

install(TARGETS telmora-server RUNTIME DESTINATION bin COMPONENT server)
install(FILES ${_pkg}/telmora-server.service DESTINATION /lib/systemd/system COMPONENT server)
install(FILES ${_pkg}/telmora-server.default DESTINATION /etc/default RENAME telmora-server COMPONENT server)

# Debian's documentation files, the manual pages and the changelog compressed reproducibly.
find_program(GZIP_PROGRAM gzip REQUIRED)
string(TIMESTAMP _changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
foreach(_p telmora telmora-server)
  if(_p STREQUAL "telmora")
    set(_component client)
  else()
    set(_component server)
  endif()
  set(PACKAGE ${_p})
  configure_file(${_pkg}/changelog.in ${_gen}/${_p}/changelog @ONLY)
  configure_file(${_pkg}/${_p}.1.in ${_gen}/${_p}/${_p}.1 @ONLY)
  foreach(_doc changelog ${_p}.1)
    add_custom_command(OUTPUT ${_gen}/${_p}/${_doc}.gz
                       COMMAND ${GZIP_PROGRAM} -9nf -k ${_gen}/${_p}/${_doc}
                       DEPENDS ${_gen}/${_p}/${_doc} VERBATIM)
    list(APPEND _docs_gz ${_gen}/${_p}/${_doc}.gz)
  endforeach()
  install(FILES ${_pkg}/copyright ${_gen}/${_p}/changelog.gz DESTINATION share/doc/${_p} COMPONENT ${_component})
  install(FILES ${_gen}/${_p}/${_p}.1.gz DESTINATION share/man/man1 COMPONENT ${_component})
endforeach()
add_custom_target(telmora_package_docs ALL DEPENDS ${_docs_gz})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME telmora)
set(CPACK_PACKAGE_VENDOR "Telmora Otomotiv")
set(CPACK_PACKAGE_CONTACT "Telmora B2B <b2b@telmora.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL client server)
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://b2b.telmora.example/")

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME telmora)
set(CPACK_DEBIAN_CLIENT_PACKAGE_SECTION misc)
# Qt's Turkish texts, the icon engine for the SVG icons, the window system plugins and fonts are
# loaded at run time, so the library scan does not see them.
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS
    "qt6-translations-l10n, qt6-qpa-plugins, fonts-liberation2")
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_CLIENT_DESCRIPTION "B2B ordering client for automotive spare parts
The desktop program the wholesaler's business customers order with:
stock search by name, code and OEM number, the basket, orders, previous
orders, the account statement and receipts, and the salesperson's
customer desk with its reports.")
set(CPACK_DEBIAN_CLIENT_PACKAGE_CONTROL_EXTRA ${_pkg}/client/conffiles)

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME telmora-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
# The PDF documents are set in DejaVu Sans; adduser makes the system user.
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser, fonts-dejavu-core")
set(CPACK_DEBIAN_SERVER_DESCRIPTION "B2B ordering server for automotive spare parts
The reference server of the ordering client: sign-in, the stock
catalogue, baskets, orders, statements and PDF documents over one HTTP
port, stored in SQLite. Runs as the system user telmora under systemd,
with its database in /var/lib/telmora-server.")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${_pkg}/server/conffiles ${_pkg}/server/postinst ${_pkg}/server/prerm ${_pkg}/server/postrm)
include(CPack)
